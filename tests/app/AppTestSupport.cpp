/*
 * Helpers for the desktop program's tests: they record message boxes, send synthetic drops, read
 * accessible texts, switch the working folder and open a main window. Failures of the working
 * folder end the test program, as later file checks would run in the wrong place.
 */
#include "AppTestSupport.h"

#include <QAccessible>

namespace varnok::test {

// The first box fixes the thread that later ones are compared with; the lock allows calls from
// several threads.
void RecordingBoxes::Show(QWidget*, const QString& text) {
    std::lock_guard lock(m_mutex);
    if (m_texts.isEmpty()) m_firstThread = std::this_thread::get_id();
    if (std::this_thread::get_id() != m_firstThread) m_bOtherThread = true;
    m_texts << text;
}

QStringList RecordingBoxes::Texts() const {
    std::lock_guard lock(m_mutex);
    return m_texts;
}

// With no box recorded, the answer is true for whichever thread is asked about.
bool RecordingBoxes::AllShownOn(std::thread::id thread) const {
    std::lock_guard lock(m_mutex);
    return !m_bOtherThread && (m_texts.isEmpty() || m_firstThread == thread);
}

}  // namespace varnok::test

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QWidget>

namespace varnok::test {

bool DropUrls(QWidget* target, const QList<QUrl>& urls) {
    // sendEvent delivers before it returns, so the data and events can live on the stack.
    QMimeData mime;
    mime.setUrls(urls);
    const QPointF at = QPointF(target->rect().center());
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    // A refused enter ends the drag: no move or drop is sent.
    if (!enter.isAccepted()) return false;
    QDragMoveEvent move(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &move);
    QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}

QList<QUrl> FileUrls(const std::vector<std::string>& paths) {
    QList<QUrl> urls;
    for (const std::string& path : paths) urls << QUrl::fromLocalFile(QString::fromStdString(path));
    return urls;
}

QString SpokenName(QWidget* widget) {
    QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(widget);
    return spoken ? spoken->text(QAccessible::Name) : QString();
}

QString SpokenDescription(QWidget* widget) {
    QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(widget);
    return spoken ? spoken->text(QAccessible::Description) : QString();
}

}  // namespace varnok::test

#include <unistd.h>

#include <QtGlobal>

namespace varnok::test {

WorkingFolder::WorkingFolder(const std::string& dir) {
    char buffer[4096];
    // The old folder is read before chdir, while it can still be asked for.
    if (getcwd(buffer, sizeof buffer) == nullptr || chdir(dir.c_str()) != 0) {
        qFatal("cannot enter %s", dir.c_str());
    }
    m_previous = buffer;
}

// The working folder belongs to the whole process, so nested objects must go in reverse order.
WorkingFolder::~WorkingFolder() {
    if (chdir(m_previous.c_str()) != 0) qFatal("cannot go back to %s", m_previous.c_str());
}

}  // namespace varnok::test

#include <QtTest>

namespace varnok::test {

// boxes and confirmation are declared before dialog, so they exist before it and outlive it.
ShownMainWindow::ShownMainWindow() : dialog(std::make_unique<CVarnokDlg>(boxes)) {
    dialog->SetPasswordConfirmation(confirmation);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
}

}  // namespace varnok::test
