// The help window ("Varnok 도움말"): the help text in an editable multi-line box
// and "확인". "확인", the close box and Escape close it; Enter closes it through "확인". Edits
// are not kept: each opening shows the full text again.
#pragma once

#include <QDialog>
#include <QString>

class QPlainTextEdit;
class QPushButton;

namespace varnok {

class CHelpDlg final : public QDialog {
    Q_OBJECT
public:
    explicit CHelpDlg(QWidget* parent = nullptr);

    // The assembled help text, with carriage return and line feed pairs.
    const QString& HelpText() const { return m_strHelpText; }
    QPlainTextEdit* HelpEdit() const { return m_editHelp; }
    QPushButton* OkButton() const { return m_btnOk; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Builds the text and puts it into the box; runs each time the window is shown.
    void OnInitDialog();

    QString m_strHelpText;
    QPlainTextEdit* m_editHelp;
    QPushButton* m_btnOk;
};

}  // namespace varnok
