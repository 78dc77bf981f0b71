#include "FileSystem.h"

namespace varnok::platform {

bool SystemFileSystem::Noted(bool ok) {
    if (!ok) NoteFailure(platform::LastError());
    return ok;
}

size_t SystemFileSystem::Noted(size_t done, size_t count) {
    // A short count with a code set by this call is a failure; at the end of a file there is
    // none, and the code left from an earlier failure must not be taken for this one.
    if (done != count && platform::LastError() != 0) NoteFailure(platform::LastError());
    return done;
}

FileHandle SystemFileSystem::OpenExisting(const std::u16string& path, Access access,
                                          Sharing sharing) {
    FileHandle handle = platform::OpenExisting(path, access, sharing);
    Noted(handle.IsOpen());
    return handle;
}

FileHandle SystemFileSystem::CreateNew(const std::u16string& path) {
    FileHandle handle = platform::CreateNew(path);
    Noted(handle.IsOpen());
    return handle;
}

FileHandle SystemFileSystem::CreateUnique(const std::u16string& prefix, std::u16string& path) {
    FileHandle handle = platform::CreateUnique(prefix, path);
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

bool SystemFileSystem::MoveNoReplace(const std::u16string& from, const std::u16string& to) {
    return Noted(platform::MoveNoReplace(from, to));
}

bool SystemFileSystem::Remove(const std::u16string& path) {
    return Noted(platform::Remove(path));
}

bool SystemFileSystem::SyncFolder(const std::u16string& folder) {
    return Noted(platform::SyncFolder(folder));
}

}  // namespace varnok::platform
