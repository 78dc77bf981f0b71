#include "ConfirmPasswordDlg.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "DialogUnits.h"
#include "PasswordField.h"
#include "ProjectInfo.h"

namespace varnok {

ConfirmPasswordDlg::ConfirmPasswordDlg(int maxLength, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      m_editPassword(new PasswordField(maxLength, this)) {
    setWindowTitle(ApplicationTitle() + QStringLiteral(" 비밀번호 확인"));
    setFont(DialogFont(kMainDialogPointSize));
    setModal(true);

    auto* label = new QLabel(QStringLiteral("비밀번호를 한 번 더 입력해 주세요."), this);
    label->setBuddy(m_editPassword);
    m_editPassword->setObjectName(QStringLiteral("confirmPassword"));
    m_editPassword->setAccessibleName(QStringLiteral("비밀번호 확인"));
    // Qt's standard buttons, which read "확인" and "취소" with Qt's Korean texts loaded; "확인"
    // is the default button, so Enter in the field confirms.
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    const DialogUnits units(font());
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_editPassword);
    layout->addWidget(buttons);
    m_editPassword->setMinimumWidth(units.X(122));  // as wide as the main window's field
    layout->setSizeConstraint(QLayout::SetFixedSize);
    m_editPassword->setFocus(Qt::OtherFocusReason);
}

QString ConfirmPasswordDlg::Password() const { return m_editPassword->text(); }

}  // namespace varnok
