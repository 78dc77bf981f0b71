// The small dialog that asks a scramble's password a second time before anything is written:
// "비밀번호 확인", one masked field with the focus, "확인" (also Enter) and "취소" (also Escape
// and the close box). A typo in the main window's masked field would otherwise lock the file away
// under a password nobody knows.
#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;

namespace varnok {

class ConfirmPasswordDlg final : public QDialog {
    Q_OBJECT
public:
    // `maxLength`: the most characters the field takes, as many as the main window's field.
    ConfirmPasswordDlg(int maxLength, QWidget* parent = nullptr);

    // What was typed into the field.
    QString Password() const;
    QLineEdit* Field() const { return m_editPassword; }

private:
    QLineEdit* m_editPassword;
};

}  // namespace varnok
