// Keeps a top-level window's frame (title bar and borders) on its screen. Before a window is
// shown, the size of the frame the window manager will draw is unknown, so a window placed as
// tall as the screen allows can end up with its client area at the top and its title bar above
// the screen. Once the window is first shown, its frame is known: a frame that leaves the
// screen's available area is then moved back into it (centred, never above or left of it).
#pragma once

#include <QObject>

class QWidget;

namespace varnok {

class FrameOnScreen final : public QObject {
    Q_OBJECT
public:
    // Watches `window` (a top-level widget whose native window exists); owned by it.
    explicit FrameOnScreen(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void KeepOnScreen();

    QWidget* m_window;
};

}  // namespace varnok
