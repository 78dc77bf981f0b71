// The one way the desktop program shows a message box: a text, one OK button, its window's
// caption (which starts with the application's title). Windows take a MessageBoxes by
// injection, so tests answer the boxes through a recording implementation instead of a real
// modal loop.
#pragma once

#include <QString>

class QWidget;

namespace varnok {

class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    // Shows `text` over `parent` (none: no owner) and returns once the user has dismissed it.
    // Called on the user-interface thread.
    virtual void Show(QWidget* parent, const QString& text) = 0;
};

// The real boxes: a modal QMessageBox with a warning icon, one OK button and the caption of the
// parent's window ("Varnok", or the progress window's "Varnok - a.mp4 변조하기"); the
// application's title without a parent.
class ModalMessageBoxes final : public MessageBoxes {
public:
    void Show(QWidget* parent, const QString& text) override;
};

// A shared instance of the real boxes; it holds no state.
MessageBoxes& StandardMessageBoxes();

}  // namespace varnok
