/*
 * Sorts out a drop in three separate steps: whether it carries URLs, which local path a URL names,
 * and what stands at that path. An empty path means the URL is not usable here.
 */
#include "DroppedPaths.h"

#include <QDropEvent>
#include <QMimeData>
#include <string>

#include "platform/FileService.h"

namespace varnok {

bool AcceptUrlDrop(QDropEvent* event) {
    if (event->mimeData() == nullptr || !event->mimeData()->hasUrls()) {
        event->ignore();
        return false;
    }
    event->acceptProposedAction();
    return true;
}

QString LocalPathOfDrop(const QUrl& url) {
    if (!url.isLocalFile()) return {};
    const QString host = url.host();
    QString path;
    if (host.isEmpty()) {
        path = url.toLocalFile();
    } else if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) {
        // toLocalFile would put the host in front, as "//localhost/...", so the decoded path is
        // taken by itself.
        path = url.path(QUrl::FullyDecoded);
    } else {
        return {};  // a file on another machine
    }
    // Only absolute paths pass.
    return path.startsWith(QLatin1Char('/')) ? path : QString();
}

PathKind KindOfPath(const QString& path) {
    platform::Attributes attributes;
    if (!platform::GetAttributes(path.toStdU16String(), attributes)) return PathKind::Unreadable;
    return attributes.isFolder ? PathKind::Folder : PathKind::File;
}

}  // namespace varnok
