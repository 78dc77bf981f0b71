/*
 * Puts a counted step in front of each file operation and then passes the operation on unchanged
 * to SystemFileSystem. The overrides report their kind of operation to Step, which counts it and
 * may run the test's action, so a change made by the action is in place before the real call
 * happens. One mutex guards the counters, which lets several threads of a job share the object.
 */
#include "Meddler.h"

namespace varnok::test {

using namespace platform;

// The action runs while mutex_ is held, so steps of other threads wait until it returns. It must
// not use this object, not even Steps(), because the mutex is not recursive.
void Meddler::Step(JobOp op) {
    std::lock_guard<std::mutex> lock(mutex_);
    const bool data = op == JobOp::Read || op == JobOp::Write;
    // Reads and writes share one counter. With dataEvery_ at 64, calls 1 to 63 return here and
    // call 64 is a step; dataEvery_ must not be 0.
    if (data && ++dataCalls_ % dataEvery_ != 0) return;
    ++steps_;
    // With from_ at 5 and an action that declines steps 5 and 6 but acts at 7, actedAt_ becomes 7
    // and nothing is offered afterwards. Steps count from 1, which leaves 0 free to mean "not
    // yet".
    if (from_ != 0 && actedAt_ == 0 && steps_ >= from_ && action_(op)) actedAt_ = steps_;
}

uint64_t Meddler::Steps() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return steps_;
}

uint64_t Meddler::ActedAt() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return actedAt_;
}

Folder Meddler::OpenFolder(const std::u16string& path) {
    Step(JobOp::Open);
    return SystemFileSystem::OpenFolder(path);
}

bool Meddler::LookUp(const Folder& folder, const std::u16string& name, bool follow,
                     NameInfo& info) {
    Step(JobOp::LookUp);
    return SystemFileSystem::LookUp(folder, name, follow, info);
}

FileHandle Meddler::OpenExisting(const Folder& folder, const std::u16string& name, Access access,
                                 Sharing sharing) {
    Step(JobOp::Open);
    return SystemFileSystem::OpenExisting(folder, name, access, sharing);
}

FileHandle Meddler::OpenSideFile(const Folder& folder, const std::u16string& name) {
    Step(JobOp::Open);
    return SystemFileSystem::OpenSideFile(folder, name);
}

FileHandle Meddler::CreateNew(const Folder& folder, const std::u16string& name) {
    Step(JobOp::Create);
    return SystemFileSystem::CreateNew(folder, name);
}

FileHandle Meddler::CreateUnique(const Folder& folder, const std::u16string& prefix,
                                 const std::u16string& suffix, std::u16string& name) {
    Step(JobOp::Create);
    return SystemFileSystem::CreateUnique(folder, prefix, suffix, name);
}

bool Meddler::GetSize(const FileHandle& file, uint64_t& size) {
    Step(JobOp::Size);
    return SystemFileSystem::GetSize(file, size);
}

size_t Meddler::Read(const FileHandle& file, void* buffer, size_t count) {
    Step(JobOp::Read);
    return SystemFileSystem::Read(file, buffer, count);
}

size_t Meddler::Write(const FileHandle& file, const void* buffer, size_t count) {
    Step(JobOp::Write);
    return SystemFileSystem::Write(file, buffer, count);
}

size_t Meddler::ReadAt(const FileHandle& file, void* buffer, size_t count, uint64_t offset) {
    Step(JobOp::Read);
    return SystemFileSystem::ReadAt(file, buffer, count, offset);
}

size_t Meddler::WriteAt(const FileHandle& file, const void* buffer, size_t count, uint64_t offset) {
    Step(JobOp::Write);
    return SystemFileSystem::WriteAt(file, buffer, count, offset);
}

// Reported as Truncate, just like Truncate itself, so an action cannot tell the two apart.
bool Meddler::SetEnd(const FileHandle& file) {
    Step(JobOp::Truncate);
    return SystemFileSystem::SetEnd(file);
}

bool Meddler::Truncate(const FileHandle& file, uint64_t size) {
    Step(JobOp::Truncate);
    return SystemFileSystem::Truncate(file, size);
}

bool Meddler::Sync(const FileHandle& file) {
    Step(JobOp::Sync);
    return SystemFileSystem::Sync(file);
}

// Reserving space has no JobOp of its own and is offered to the action as Size.
bool Meddler::Reserve(const FileHandle& file, uint64_t offset, uint64_t length) {
    Step(JobOp::Size);
    return SystemFileSystem::Reserve(file, offset, length);
}

bool Meddler::MoveNoReplace(const Folder& folder, const std::u16string& from,
                            const std::u16string& to) {
    Step(JobOp::Move);
    return SystemFileSystem::MoveNoReplace(folder, from, to);
}

bool Meddler::Remove(const Folder& folder, const std::u16string& name) {
    Step(JobOp::Remove);
    return SystemFileSystem::Remove(folder, name);
}

// Shares JobOp::Sync with the sync of a file.
bool Meddler::SyncFolder(const Folder& folder) {
    Step(JobOp::Sync);
    return SystemFileSystem::SyncFolder(folder);
}

}  // namespace varnok::test
