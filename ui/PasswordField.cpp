/*
 * Fixes a line edit's length limit, masking and drop refusal at construction.
 */
#include "PasswordField.h"

namespace varnok {

PasswordField::PasswordField(int maxLength, QWidget* parent) : QLineEdit(parent) {
    setMaxLength(maxLength);
    setEchoMode(QLineEdit::Password);
    setAcceptDrops(false);
}

}  // namespace varnok
