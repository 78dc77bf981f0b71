/*
 * Makes files, folders, links and drag-and-drop input for widget tests. Names are resolved below a
 * test folder, and the helpers return the full path of what they made, ready to be turned into
 * URLs and dropped on a widget. Most setup failures end the test program through qFatal, so
 * callers need not check the paths.
 */
#include "UiTestFiles.h"

#include <unistd.h>

#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QWidget>
#include <QtTest>

namespace uitest {

TestFolder::TestFolder() : m_path(m_dir.path()) {}

QString TestFolder::File(const QString& name) const {
    const QString path = PathOf(name);
    // Creates the parent folders, so a name may contain slashes; opening for writing then leaves
    // an empty file, and an existing one is emptied.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) qFatal("cannot create %s", qPrintable(path));
    return path;
}

QString TestFolder::Folder(const QString& name) const {
    const QString path = PathOf(name);
    if (!QDir().mkpath(path)) qFatal("cannot create %s", qPrintable(path));
    return path;
}

QString TestFolder::DanglingLink(const QString& name) const {
    const QString path = PathOf(name);
    // The target is relative and so is looked up in the link's own folder. The link itself exists,
    // but opening it fails as long as nothing there has that name.
    if (symlink("no-such-target", QFile::encodeName(path).constData()) != 0) {
        qFatal("cannot link %s", qPrintable(path));
    }
    return path;
}

namespace {

// Folders of at most 200 units each, below the test folder, so that the last component can
// bring the path to `length` exactly.
QString PathOfLength(const QString& base, int length) {
    QString path = base;
    // Each round adds 201 units, a slash and 200 letters, and the loop stops once the rest fits in
    // one component of at most 200. From a base of 20 units to a length of 450, two rounds reach
    // 422, and a slash with 27 letters makes 450.
    while (length - path.size() > 201) {
        path += QLatin1Char('/') + QString(200, QLatin1Char('d'));
    }
    const int rest = length - path.size() - 1;
    if (rest < 1) qFatal("length %d too short for %s", length, qPrintable(base));
    return path + QLatin1Char('/') + QString(rest, QLatin1Char('x'));
}

}  // namespace

QString TestFolder::FolderOfLength(int length) const {
    const QString path = PathOfLength(m_path, length);
    if (!QDir().mkpath(path)) qFatal("cannot create %s", qPrintable(path));
    return path;
}

QString TestFolder::FileOfLength(int length) const {
    const QString path = PathOfLength(m_path, length);
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) qFatal("cannot create %s", qPrintable(path));
    return path;
}

QList<QUrl> FileUrls(const QStringList& paths) {
    QList<QUrl> urls;
    for (const QString& path : paths) urls.push_back(QUrl::fromLocalFile(path));
    return urls;
}

// Sends the enter, move and drop events that a real drag would bring, directly to the widget.
// sendEvent returns after the event is handled, so the MIME data on the stack outlives its use.
// The result is whether the drop was accepted.
bool Drop(QWidget* target, const QList<QUrl>& urls) {
    QMimeData mime;
    mime.setUrls(urls);
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, &mime,
                          Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    // A widget that refuses the enter event gets no drop in a real drag either, so the sequence
    // ends here.
    if (!enter.isAccepted()) return false;
    QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, &mime, Qt::LeftButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(target, &move);
    QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, &mime,
                    Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}

}  // namespace uitest
