/*
 * Passes each operation to the platform function of the same name and records the code of a
 * failure, so that a job can ask later why its file work failed. Results go back to the caller
 * unchanged; the one thing kept between calls is the failure code in the base class, an atomic
 * that a job's thread and its helper may both set. Yes-or-no results and opens go through one form
 * of Noted, byte counts through the other, which relies on the error code having been cleared just
 * before the transfer.
 */
#include "platform/FileSystem.h"

#include <cerrno>

#include "platform/NameReservation.h"

namespace varnok::platform {

// Must run straight after the platform call, before anything else can change errno. A later
// success does not clear the noted code; only ClearFailure does.
bool SystemFileSystem::Noted(bool ok) {
    if (!ok) NoteFailure(platform::LastError());
    return ok;
}

// A read of 4096 bytes that gets 100 at the end of the file leaves the code at 0, so nothing is
// noted; the same count with EIO notes EIO. A full count is not noted, even if errno was set on
// the way.
size_t SystemFileSystem::Noted(size_t done, size_t count) {
    // A short count with a code set by this call is a failure; at the end of a file there is
    // none, and the code left from an earlier failure must not be taken for this one.
    if (done != count && platform::LastError() != 0) NoteFailure(platform::LastError());
    return done;
}

Folder SystemFileSystem::OpenFolder(const std::u16string& path) {
    Folder folder = platform::OpenFolder(path);
    // The handle is checked while errno still belongs to this open; the caller gets it back open
    // or not.
    Noted(folder.IsOpen());
    return folder;
}

bool SystemFileSystem::LookUp(const Folder& folder, const std::u16string& name, bool follow,
                              NameInfo& info) {
    // Nothing at a name is an answer, not a failure of the job's file work.
    const bool found = platform::LookUp(folder, name, follow, info);
    // A missing name returns false with ENOENT in LastError() but leaves LastFailure() as it was;
    // EACCES, for one, is noted.
    if (!found && platform::LastError() != ENOENT) NoteFailure(platform::LastError());
    return found;
}

FileHandle SystemFileSystem::OpenExisting(const Folder& folder, const std::u16string& name,
                                          Access access, Sharing sharing) {
    FileHandle handle = platform::OpenExisting(folder, name, access, sharing);
    Noted(handle.IsOpen());
    return handle;
}

FileHandle SystemFileSystem::OpenSideFile(const Folder& folder, const std::u16string& name) {
    // Not noted, unlike the other opens: a side file that cannot be opened shows only in the
    // returned handle and LastError(), and LastFailure() keeps its earlier code.
    return platform::OpenSideFile(folder, name);
}

FileHandle SystemFileSystem::Reopen(const FileHandle& file, Access access) {
    FileHandle handle = platform::Reopen(file, access);
    Noted(handle.IsOpen());
    return handle;
}

FileHandle SystemFileSystem::CreateNew(const Folder& folder, const std::u16string& name) {
    FileHandle handle = platform::CreateNew(folder, name);
    Noted(handle.IsOpen());
    return handle;
}

FileHandle SystemFileSystem::CreateUnique(const Folder& folder, const std::u16string& prefix,
                                          const std::u16string& suffix, std::u16string& name) {
    FileHandle handle = platform::CreateUnique(folder, prefix, suffix, name);
    // Name clashes retried inside the platform call are not noted; only the final outcome counts.
    Noted(handle.IsOpen());
    return handle;
}

bool SystemFileSystem::GetSize(const FileHandle& file, uint64_t& size) {
    return Noted(platform::GetSize(file, size));
}

bool SystemFileSystem::Seek(const FileHandle& file, int64_t offset, Origin origin,
                            uint64_t* newPosition) {
    return Noted(platform::Seek(file, offset, origin, newPosition));
}

size_t SystemFileSystem::Read(const FileHandle& file, void* buffer, size_t count) {
    // Successful system calls do not reset errno, so without this a short read at the end of a
    // file would be noted with the code of some older failure.
    SetLastError(0);
    return Noted(platform::Read(file, buffer, count), count);
}

size_t SystemFileSystem::Write(const FileHandle& file, const void* buffer, size_t count) {
    SetLastError(0);
    return Noted(platform::Write(file, buffer, count), count);
}

size_t SystemFileSystem::ReadAt(const FileHandle& file, void* buffer, size_t count,
                                uint64_t offset) {
    SetLastError(0);
    return Noted(platform::ReadAt(file, buffer, count, offset), count);
}

size_t SystemFileSystem::WriteAt(const FileHandle& file, const void* buffer, size_t count,
                                 uint64_t offset) {
    SetLastError(0);
    return Noted(platform::WriteAt(file, buffer, count, offset), count);
}

size_t SystemFileSystem::CopyRange(const FileHandle& from, const FileHandle& to, size_t count,
                                   void* bounce) {
    // Cleared once for the whole copy, whichever way the bytes go, since the count alone decides
    // whether the code is looked at.
    SetLastError(0);
    return Noted(platform::CopyRange(from, to, count, bounce), count);
}

bool SystemFileSystem::SetEnd(const FileHandle& file) { return Noted(platform::SetEnd(file)); }

bool SystemFileSystem::Truncate(const FileHandle& file, uint64_t size) {
    return Noted(platform::Truncate(file, size));
}

bool SystemFileSystem::Sync(const FileHandle& file) { return Noted(platform::Sync(file)); }

bool SystemFileSystem::Reserve(const FileHandle& file, uint64_t offset, uint64_t length) {
    return Noted(platform::Reserve(file, offset, length));
}

bool SystemFileSystem::MoveNoReplace(const Folder& folder, const std::u16string& from,
                                     const std::u16string& to) {
    // A target name that is already taken counts as a failure here, and its EEXIST is noted.
    return Noted(platform::MoveNoReplace(folder, from, to));
}

bool SystemFileSystem::Remove(const Folder& folder, const std::u16string& name) {
    return Noted(platform::Remove(folder, name));
}

bool SystemFileSystem::SyncFolder(const Folder& folder) {
    return Noted(platform::SyncFolder(folder));
}

}  // namespace varnok::platform
