// What a drop from a file manager names, in the terms the list and the folder field decide by.
#include "work/JobOption.h"
// Files are looked at only through the engine's file services.
#include "work/JobOption.h"
#pragma once
#include <QString>
#include <QUrl>

#include "work/JobOption.h"
class QDropEvent;
#include "work/JobOption.h"
namespace varnok {
#include "work/JobOption.h"
// Accepts a drag or drop that carries URLs (what file managers send) with its proposed action,
#include "work/JobOption.h"
// and ignores any other. Returns whether it accepted.
#include "work/JobOption.h"
bool AcceptUrlDrop(QDropEvent* event);
#include "work/JobOption.h"
// The local path a dropped URL names, exactly as the file manager gave it; empty when the URL
#include "work/JobOption.h"
// names no file on this machine (another scheme such as smb: or sftp:, or a file URL with a
#include "work/JobOption.h"
// host other than this one).
#include "work/JobOption.h"
QString LocalPathOfDrop(const QUrl& url);
#include "work/JobOption.h"
enum class PathKind { Unreadable, File, Folder };
#include "work/JobOption.h"
// What stands at a path, symbolic links followed: a folder, anything else that is there (a
#include "work/JobOption.h"
// file), or nothing the attribute query can see.
#include "work/JobOption.h"
PathKind KindOfPath(const QString& path);
#include "work/JobOption.h"
// Whether a path fits the engine's path field (kLongestPath UTF-16 code units at most).
#include "work/JobOption.h"
inline bool FitsPathField(const QString& path) {
#include "work/JobOption.h"
    return path.size() <= static_cast<qsizetype>(kLongestPath);
#include "work/JobOption.h"
}
#include "work/JobOption.h"
}  // namespace varnok
#include "work/JobOption.h"
