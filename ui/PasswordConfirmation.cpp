/*
 * Runs the confirmation dialog modally and turns its outcome into an optional password.
 */
#include "PasswordConfirmation.h"

#include "ConfirmPasswordDlg.h"

namespace varnok {

QString PasswordMismatchText() { return QStringLiteral("비밀번호가 일치하지 않습니다."); }

std::optional<QString> ModalPasswordConfirmation::Ask(QWidget* parent, int maxLength) {
    ConfirmPasswordDlg dialog(maxLength, parent);
    // Only a dialog that was not accepted gives nullopt; an accepted one passes on Password() as
    // it is.
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.Password();
}

PasswordConfirmation& StandardPasswordConfirmation() {
    static ModalPasswordConfirmation confirmation;
    return confirmation;
}

}  // namespace varnok
