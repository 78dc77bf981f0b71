/*
 * Numbers the changes made through the file system and stops for good just before a chosen one, so
 * that a test can cut the power at that point. Each overriding method first reports a short label
 * to Change and then hands the call to SystemFileSystem. The labels gather in changes_ under
 * mutex_, and the length of that list is the number of the current change.
 */
#include "PausingFiles.h"

#include <unistd.h>

#include <string>

namespace varnok::test {

using namespace platform;

std::vector<std::string> PausingFiles::Changes() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return changes_;
}

// Called before the change is made: a stop at number 3 leaves two changes carried out and the
// third not begun.
void PausingFiles::Change(const char* what) {
    uint64_t n;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        changes_.emplace_back(what);
        // Read under the lock, so two threads never get the same number and only one can stop
        // here.
        n = changes_.size();
    }
    // The lock is already released, so Changes() and other threads do not hang on the stopped one.
    if (n != pauseAt_) return;
    // Straight to the descriptor: the marker must be out before the job stops.
    const std::string marker = "@varnok cut " + std::to_string(n) + " " + what + "\n";
    (void)!write(STDOUT_FILENO, marker.data(), marker.size());
    // pause() returns after a handled signal, hence the loop.
    for (;;) pause();
}

FileHandle PausingFiles::CreateNew(const Folder& folder, const std::u16string& name) {
    Change("create");
    return SystemFileSystem::CreateNew(folder, name);
}

FileHandle PausingFiles::CreateUnique(const Folder& folder, const std::u16string& prefix,
                                      const std::u16string& suffix, std::u16string& name) {
    Change("create");
    return SystemFileSystem::CreateUnique(folder, prefix, suffix, name);
}

size_t PausingFiles::Write(const FileHandle& file, const void* buffer, size_t count) {
    Change("write");
    return SystemFileSystem::Write(file, buffer, count);
}

size_t PausingFiles::WriteAt(const FileHandle& file, const void* buffer, size_t count,
                             uint64_t offset) {
    Change("write");
    return SystemFileSystem::WriteAt(file, buffer, count, offset);
}

size_t PausingFiles::CopyRange(const FileHandle& from, const FileHandle& to, size_t count,
                               void* bounce) {
    Change("write");
    return SystemFileSystem::CopyRange(from, to, count, bounce);
}

bool PausingFiles::SetEnd(const FileHandle& file) {
    Change("truncate");
    return SystemFileSystem::SetEnd(file);
}

bool PausingFiles::Truncate(const FileHandle& file, uint64_t size) {
    Change("truncate");
    return SystemFileSystem::Truncate(file, size);
}

bool PausingFiles::Sync(const FileHandle& file) {
    Change("sync");
    return SystemFileSystem::Sync(file);
}

bool PausingFiles::Reserve(const FileHandle& file, uint64_t offset, uint64_t length) {
    Change("allocate");
    return SystemFileSystem::Reserve(file, offset, length);
}

bool PausingFiles::MoveNoReplace(const Folder& folder, const std::u16string& from,
                                 const std::u16string& to) {
    Change("move");
    return SystemFileSystem::MoveNoReplace(folder, from, to);
}

bool PausingFiles::Remove(const Folder& folder, const std::u16string& name) {
    Change("remove");
    return SystemFileSystem::Remove(folder, name);
}

bool PausingFiles::SyncFolder(const Folder& folder) {
    Change("folder-sync");
    return SystemFileSystem::SyncFolder(folder);
}

}  // namespace varnok::test
