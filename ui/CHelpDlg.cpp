/*
 * Builds a fixed-size modal window laid out in dialog units and fills its text box from
 * AssembleHelpText. The constructor already calls OnInitDialog, so the text can be read before the
 * window is first shown; showEvent calls it again. Key presses meant for the box reach eventFilter
 * first, which turns Enter into a button click that accepts the dialog.
 */
#include "CHelpDlg.h"

#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>

#include "Artwork.h"
#include "DialogUnits.h"
#include "HelpText.h"
#include "ProjectInfo.h"

namespace varnok {

CHelpDlg::CHelpDlg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_editHelp(new QPlainTextEdit(this)),
      m_btnOk(new QPushButton(QStringLiteral("확인"), this)) {
    setObjectName(QStringLiteral("helpDialog"));
    setWindowTitle(ApplicationTitle() + QStringLiteral(" 도움말"));
    setWindowIcon(ProgramIcon());
    setFont(DialogFont(kSmallDialogPointSize));
    setModal(true);

    // Measured from the dialog's font, so setFont has to come first.
    const DialogUnits units(font());
    setFixedSize(units.ToPixels(QSize(319, 174)));

    // Tab order: "확인", then the text.
    m_btnOk->setObjectName(QStringLiteral("okButton"));
    m_btnOk->setDefault(true);
    m_btnOk->setAutoDefault(true);
    units.Place(m_btnOk, 134, 153, 50, 14);
    connect(m_btnOk, &QPushButton::clicked, this, &QDialog::accept);

    m_editHelp->setObjectName(QStringLiteral("helpText"));
    m_editHelp->setAccessibleName(QStringLiteral("도움말"));
    m_editHelp->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_editHelp->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_editHelp->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_editHelp->setTabChangesFocus(true);
    // Leaves 7 units on either side (7 + 305 = 312 of 319) and ends at 147, 6 above the button.
    units.Place(m_editHelp, 7, 7, 305, 140);
    m_editHelp->installEventFilter(this);
    setTabOrder(m_btnOk, m_editHelp);

    OnInitDialog();
}

void CHelpDlg::OnInitDialog() {
    m_strHelpText = AssembleHelpText();
    m_editHelp->setPlainText(m_strHelpText);
    m_btnOk->setFocus(Qt::OtherFocusReason);
}

// A spontaneous show comes from the window system, such as a restore from minimised, and keeps
// what was typed.
void CHelpDlg::showEvent(QShowEvent* event) {
    // Every opening shows the full text again, whatever was typed into it before.
    if (!event->spontaneous()) OnInitDialog();
    QDialog::showEvent(event);
}

bool CHelpDlg::eventFilter(QObject* watched, QEvent* event) {
    // The box does not take Enter for itself: Enter closes the window through "확인", as a
    // dialog's multi-line box does. Ctrl+Enter still starts a new line.
    if (watched == m_editHelp && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Only Ctrl is tested, so Shift+Enter closes the window too.
        if (enter && !(key->modifiers() & Qt::ControlModifier)) {
            m_btnOk->click();
            // Stops the event here; otherwise the box would also handle the key.
            return true;
        }
        if (enter) {
            m_editHelp->insertPlainText(QStringLiteral("\n"));
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace varnok
