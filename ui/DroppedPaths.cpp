#include "DroppedPaths.h"

#include <string>

#include "platform/FileService.h"

namespace varnok {

QString LocalPathOfDrop(const QUrl& url) {
    if (!url.isLocalFile()) return {};
    const QString host = url.host();
    if (!host.isEmpty() && host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) != 0) {
        return {};
    }
    const QString path = url.toLocalFile();
    return path.startsWith(QLatin1Char('/')) ? path : QString();
}

PathKind KindOfPath(const QString& path) {
    platform::Attributes attributes;
    if (!platform::GetAttributes(path.toStdU16String(), attributes)) return PathKind::Unreadable;
    return attributes.isFolder ? PathKind::Folder : PathKind::File;
}

}  // namespace varnok
