/*
 * Answers a modal file dialog from inside its own event loop. A repeating timer looks for the
 * dialog, records how it looks, and then runs the answer chosen by the test. The answers are
 * closures that fill in the dialog and close it by different routes, with or without Qt's checks.
 * The object must be alive before the code under test opens the dialog, and it serves one dialog.
 */
#include "FileDialogAnswer.h"

#include <QApplication>
#include <QLineEdit>

namespace uitest {

namespace {

// The name field of Qt's dialog, in the quoted form it shows for several names.
void TypeNames(QFileDialog& dialog, const QString& folder, const QStringList& names) {
    dialog.setDirectory(folder);
    auto* field = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (field == nullptr) qFatal("the file dialog has no name field");
    QString text;
    for (const QString& name : names) {
        if (!text.isEmpty()) text += QLatin1Char(' ');
        text += QLatin1Char('"') + name + QLatin1Char('"');
    }
    // A single name goes in bare; several become "a" "b".
    field->setText(names.size() == 1 ? names.front() : text);
}

// What the dialog's accept button does, its checks included.
void PressAccept(QFileDialog& dialog) { static_cast<QDialog&>(dialog).accept(); }

}  // namespace

FileDialogAnswer::FileDialogAnswer(Answer answer) : m_answer(std::move(answer)) {
    // Polled: the dialog opens inside the code under test, after this object is made.
    m_timer.setInterval(10);
    // The callback holds this object's address, which stays valid because the class cannot be
    // copied and the timer is its member.
    QObject::connect(&m_timer, &QTimer::timeout, [this] { Poll(); });
    m_timer.start();
}

FileDialogAnswer::~FileDialogAnswer() { m_timer.stop(); }

void FileDialogAnswer::Poll() {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr || !dialog->isVisible()) return;
    // Stopped before answering, because the answer may open a message box with its own event loop,
    // where another tick could answer again.
    m_timer.stop();
    m_seen.seen = true;
    m_seen.title = dialog->windowTitle();
    m_seen.mode = dialog->fileMode();
    m_seen.options = dialog->options();
    // Recorded before the answer, which may change the folder.
    m_seen.directory = dialog->directory().absolutePath();
    m_seen.modal = dialog->isModal();
    m_seen.parent = dialog->parentWidget();
    m_answer(*dialog);
}

FileDialogAnswer::Answer ChooseFiles(const QString& folder, const QStringList& names) {
    return [folder, names](QFileDialog& dialog) {
        TypeNames(dialog, folder, names);
        PressAccept(dialog);
    };
}

FileDialogAnswer::Answer ChooseFolder(const QString& folder) {
    return [folder](QFileDialog& dialog) {
        dialog.setDirectory(folder);
        PressAccept(dialog);
    };
}

FileDialogAnswer::Answer HandBack(const QString& folder, const QStringList& names) {
    return [folder, names](QFileDialog& dialog) {
        TypeNames(dialog, folder, names);
        // done() ends the dialog directly, without the checks in accept(); the cast reaches it
        // through QDialog, where it is public.
        static_cast<QDialog&>(dialog).done(QDialog::Accepted);
    };
}

FileDialogAnswer::Answer Cancel() {
    return [](QFileDialog& dialog) { dialog.reject(); };
}

}  // namespace uitest
