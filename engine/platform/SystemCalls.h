// What the file services share beneath their interfaces (FileService.cpp, Folder.cpp): the
// error code, the system's names for paths, and the open that keeps to regular files and takes
// the whole-file lock. Not for use outside engine/platform.
#pragma once

#include <sys/types.h>

#include <string>

namespace varnok::platform {
class FileHandle;  // FileService.h
}

namespace varnok::platform::detail {

// Leaves `code` where LastError() finds it; returns false.
bool Fail(int code);

// The system's name for a path. A path that is not valid UTF-16 has no name (EILSEQ).
bool SystemPath(const std::u16string& path, std::string& out);
// The same for a single name in a folder: never empty, never holding a '/' (EINVAL).
bool SystemName(const std::u16string& name, std::string& out);

// The error for an object that is not a regular file: EISDIR for a folder, else kNotRegularFile.
int NotRegularError(mode_t mode);

// Opens `name` relative to the folder `at` (AT_FDCWD: the current folder) without waiting on a
// FIFO, keeps it only when it is a regular file, and takes a whole-file lock (shared or
// exclusive); `lock` false takes none.
FileHandle OpenRegular(int at, const std::string& name, int flags, bool lock, bool exclusiveLock,
                       mode_t mode = 0);

// The mode new files are created with: readable and writable by their owner alone.
inline constexpr mode_t kPrivateMode = 0600;

}  // namespace varnok::platform::detail
