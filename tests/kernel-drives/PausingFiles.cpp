#include "PausingFiles.h"

#include <unistd.h>

#include <string>

namespace varnok::test {

using namespace platform;

std::vector<std::string> PausingFiles::Changes() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return changes_;
}

void PausingFiles::Change(const char* what) {
    uint64_t n;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        changes_.emplace_back(what);
        n = changes_.size();
    }
    if (n != pauseAt_) return;
    // Straight to the descriptor: the marker must be out before the job stops.
    const std::string marker = "@varnok cut " + std::to_string(n) + " " + what + "\n";
    (void)!write(STDOUT_FILENO, marker.data(), marker.size());
    for (;;) pause();
}

Folder PausingFiles::OpenFolder(const std::u16string& path) {
    return Passed(real_.OpenFolder(path));
}

bool PausingFiles::LookUp(const Folder& folder, const std::u16string& name, bool follow,
                          NameInfo& info) {
    return Passed(real_.LookUp(folder, name, follow, info));
}

FileHandle PausingFiles::OpenExisting(const Folder& folder, const std::u16string& name,
                                      Access access, Sharing sharing) {
    return Passed(real_.OpenExisting(folder, name, access, sharing));
}

FileHandle PausingFiles::Reopen(const FileHandle& file, Access access) {
    return Passed(real_.Reopen(file, access));
}

FileHandle PausingFiles::OpenSideFile(const Folder& folder, const std::u16string& name) {
    return Passed(real_.OpenSideFile(folder, name));
}

FileHandle PausingFiles::CreateNew(const Folder& folder, const std::u16string& name) {
    Change("create");
    return Passed(real_.CreateNew(folder, name));
}

FileHandle PausingFiles::CreateUnique(const Folder& folder, const std::u16string& prefix,
                                      const std::u16string& suffix, std::u16string& name) {
    Change("create");
    return Passed(real_.CreateUnique(folder, prefix, suffix, name));
}

bool PausingFiles::GetSize(const FileHandle& file, uint64_t& size) {
    return Passed(real_.GetSize(file, size));
}

bool PausingFiles::Seek(const FileHandle& file, int64_t offset, Origin origin,
                        uint64_t* newPosition) {
    return Passed(real_.Seek(file, offset, origin, newPosition));
}

size_t PausingFiles::Read(const FileHandle& file, void* buffer, size_t count) {
    return Passed(real_.Read(file, buffer, count));
}

size_t PausingFiles::Write(const FileHandle& file, const void* buffer, size_t count) {
    Change("write");
    return Passed(real_.Write(file, buffer, count));
}

size_t PausingFiles::ReadAt(const FileHandle& file, void* buffer, size_t count, uint64_t offset) {
    return Passed(real_.ReadAt(file, buffer, count, offset));
}

size_t PausingFiles::WriteAt(const FileHandle& file, const void* buffer, size_t count,
                             uint64_t offset) {
    Change("write");
    return Passed(real_.WriteAt(file, buffer, count, offset));
}

size_t PausingFiles::CopyRange(const FileHandle& from, const FileHandle& to, size_t count,
                               void* bounce) {
    Change("write");
    return Passed(real_.CopyRange(from, to, count, bounce));
}

bool PausingFiles::SetEnd(const FileHandle& file) {
    Change("truncate");
    return Passed(real_.SetEnd(file));
}

bool PausingFiles::Truncate(const FileHandle& file, uint64_t size) {
    Change("truncate");
    return Passed(real_.Truncate(file, size));
}

bool PausingFiles::Sync(const FileHandle& file) {
    Change("sync");
    return Passed(real_.Sync(file));
}

bool PausingFiles::Reserve(const FileHandle& file, uint64_t offset, uint64_t length) {
    Change("allocate");
    return Passed(real_.Reserve(file, offset, length));
}

bool PausingFiles::MoveNoReplace(const Folder& folder, const std::u16string& from,
                                 const std::u16string& to) {
    Change("move");
    return Passed(real_.MoveNoReplace(folder, from, to));
}

bool PausingFiles::Remove(const Folder& folder, const std::u16string& name) {
    Change("remove");
    return Passed(real_.Remove(folder, name));
}

bool PausingFiles::SyncFolder(const Folder& folder) {
    Change("folder-sync");
    return Passed(real_.SyncFolder(folder));
}

}  // namespace varnok::test
