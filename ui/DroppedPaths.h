// What a drop from a file manager names, in the terms the list and the folder field decide by.
// Files are looked at only through the engine's file services.
#pragma once

#include <QString>
#include <QUrl>

#include "work/JobOption.h"

class QDropEvent;

namespace varnok {

// Accepts a drag or drop that carries URLs (what file managers send) with its proposed action,
// and ignores any other. Returns whether it accepted.
bool AcceptUrlDrop(QDropEvent* event);

// The local path a dropped URL names, exactly as the file manager gave it; empty when the URL
// names no file on this machine (another scheme such as smb: or sftp:, or a file URL with a
// host other than this one).
QString LocalPathOfDrop(const QUrl& url);

enum class PathKind { Unreadable, File, Folder };
// What stands at a path, symbolic links followed: a folder, anything else that is there (a
// file), or nothing the attribute query can see.
PathKind KindOfPath(const QString& path);

// Whether a path fits the engine's path field (kLongestPath UTF-16 code units at most).
inline bool FitsPathField(const QString& path) {
    return path.size() <= static_cast<qsizetype>(kLongestPath);
}

}  // namespace varnok
