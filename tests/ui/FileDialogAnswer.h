// Answers the file or folder dialog that code under test opens through QFileDialog's static
// functions. Those run the dialog's own modal loop and return only when it closes, so the
// answer comes from a timer that finds the dialog as the active modal widget inside that loop.
// On the offscreen platform there is no native dialog: Qt's own QFileDialog is what opens.
#pragma once

#include <QFileDialog>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>

namespace uitest {

// How the dialog looked when it was answered.
struct SeenFileDialog {
    bool seen = false;
    QString title;
    QFileDialog::FileMode mode = QFileDialog::AnyFile;
    QFileDialog::Options options;
    QString directory;  // the folder it opened in
    bool modal = false;
    QWidget* parent = nullptr;
};

class FileDialogAnswer {
public:
    using Answer = std::function<void(QFileDialog&)>;
    // Watches for the next modal QFileDialog and answers it once with `answer`.
    explicit FileDialogAnswer(Answer answer);
    ~FileDialogAnswer();
    FileDialogAnswer(const FileDialogAnswer&) = delete;
    FileDialogAnswer& operator=(const FileDialogAnswer&) = delete;

    const SeenFileDialog& Seen() const { return m_seen; }

private:
    void Poll();

    Answer m_answer;
    QTimer m_timer;
    SeenFileDialog m_seen;
};

// Answers:
// Types `names` (relative to `folder`, or absolute) into the name field as the dialog quotes a
// choice of several ("a" "b") after opening `folder`, then presses the dialog's accept button;
// the dialog's own checks apply (missing names refused, a folder opened rather than chosen).
FileDialogAnswer::Answer ChooseFiles(const QString& folder, const QStringList& names);
// Opens `folder` in a folder dialog and presses its accept button there.
FileDialogAnswer::Answer ChooseFolder(const QString& folder);
// Closes the dialog as accepted while it holds `names` in its name field, past Qt's own checks:
// what a desktop's dialog may hand back (a folder, a file removed since it was picked).
FileDialogAnswer::Answer HandBack(const QString& folder, const QStringList& names);
// Presses Cancel.
FileDialogAnswer::Answer Cancel();

}  // namespace uitest
