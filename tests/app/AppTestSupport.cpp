#include "AppTestSupport.h"

namespace varnok::test {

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
    QMimeData mime;
    mime.setUrls(urls);
    const QPointF at = QPointF(target->rect().center());
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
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

}  // namespace varnok::test

// ThreadSanitizer (the sanitizer build) sees only our own code: Qt's libraries are not
// instrumented, so memory that Qt's own helper threads (the thread pool, Qt Test's watchdog, the GLib event loop) allocate and free
// through Qt's internal locks would show as races. Allocations and locks made from inside Qt's
// own code are left out; our code stays checked, and every hand-off of ours goes through
// UiThreadCall's own (instrumented) mutex.
extern "C" const char* __tsan_default_suppressions() {
    return "called_from_lib:libQt6Core.so.6\n"
           "called_from_lib:libQt6Gui.so.6\n"
           "called_from_lib:libQt6Widgets.so.6\n"
           "called_from_lib:libQt6Test.so.6\n"
           "called_from_lib:libglib-2.0.so.0\n";
}
