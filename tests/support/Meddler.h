// A file system for tests that does what another program could do while a job runs: it stands
// in front of the system's file services, counts the job's steps, and from a chosen step on
// offers an action (swap a folder for a symbolic link, put another file under the work file's
// name, append to the file) before each step until the action says it acted, once. The action
// learns what the job is about to do.
//
// Every operation on names, sizes, syncs and locks is a step; of the reads and writes of
// blocks only every `dataEvery`-th one is, so that a test can try every step of a job and
// still run quickly.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>

#include "platform/FileSystem.h"

namespace varnok::test {

// What the job is about to do when the action is offered.
enum class JobOp { LookUp, Open, Create, Size, Read, Write, Truncate, Sync, Move, Remove };

class Meddler : public platform::SystemFileSystem {
public:
    // `action` returns whether it acted; it is offered at step `from` and each later one until
    // it does. A `from` of 0 never offers it (a run that only counts the steps).
    Meddler(uint64_t from, std::function<bool(JobOp)> action, uint64_t dataEvery = 64)
        : from_(from), action_(std::move(action)), dataEvery_(dataEvery) {}

    uint64_t Steps() const;
    // The step at which the action acted (0: it never did).
    uint64_t ActedAt() const;

    platform::Folder OpenFolder(const std::u16string& path) override;
    bool LookUp(const platform::Folder& folder, const std::u16string& name, bool follow,
                platform::NameInfo& info) override;
    platform::FileHandle OpenExisting(const platform::Folder& folder, const std::u16string& name,
                                      platform::Access access, platform::Sharing sharing) override;
    platform::FileHandle OpenSideFile(const platform::Folder& folder,
                                      const std::u16string& name) override;
    platform::FileHandle CreateNew(const platform::Folder& folder,
                                   const std::u16string& name) override;
    platform::FileHandle CreateUnique(const platform::Folder& folder, const std::u16string& prefix,
                                      const std::u16string& suffix, std::u16string& name) override;
    bool GetSize(const platform::FileHandle& file, uint64_t& size) override;
    size_t Read(const platform::FileHandle& file, void* buffer, size_t count) override;
    size_t Write(const platform::FileHandle& file, const void* buffer, size_t count) override;
    size_t ReadAt(const platform::FileHandle& file, void* buffer, size_t count,
                  uint64_t offset) override;
    size_t WriteAt(const platform::FileHandle& file, const void* buffer, size_t count,
                   uint64_t offset) override;
    bool SetEnd(const platform::FileHandle& file) override;
    bool Truncate(const platform::FileHandle& file, uint64_t size) override;
    bool Sync(const platform::FileHandle& file) override;
    bool Reserve(const platform::FileHandle& file, uint64_t offset, uint64_t length) override;
    bool MoveNoReplace(const platform::Folder& folder, const std::u16string& from,
                       const std::u16string& to) override;
    bool Remove(const platform::Folder& folder, const std::u16string& name) override;
    bool SyncFolder(const platform::Folder& folder) override;

private:
    void Step(JobOp op);

    const uint64_t from_;
    const std::function<bool(JobOp)> action_;
    const uint64_t dataEvery_;
    mutable std::mutex mutex_;
    uint64_t steps_ = 0;
    uint64_t dataCalls_ = 0;
    uint64_t actedAt_ = 0;
};

}  // namespace varnok::test
