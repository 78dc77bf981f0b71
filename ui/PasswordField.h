// The password field (control 1010): a masked line edit of at most `maxLength` characters that
// takes no drops. A file dragged onto it by mistake would otherwise put its URL into the field,
// unseen behind the mask, and the next batch would run with that text as its password; a drag
// over it goes to the window instead, which takes none either.
#pragma once

#include <QLineEdit>

namespace varnok {

class PasswordField final : public QLineEdit {
    Q_OBJECT
public:
    PasswordField(int maxLength, QWidget* parent = nullptr);
};

}  // namespace varnok
