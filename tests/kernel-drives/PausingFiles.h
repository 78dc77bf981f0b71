// A file system for the guest's jobs that stands in front of the real one and counts every
// operation that changes the disk (a write, a sync, a move, a removal, a size change, a
// reservation, a creation). At the entry of a chosen one it prints a cut marker on standard
// output and stops the job there for good, so that the test can cut the virtual machine's power
// with the job's earlier writes, synced or not, as the kernel holds them. Every other operation
// is the system's own.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/FileSystem.h"

namespace varnok::test {

class PausingFiles : public platform::SystemFileSystem {
public:
    // `pauseAt`: the change (counting from 1) at whose entry the job stops; 0: never.
    explicit PausingFiles(uint64_t pauseAt) : pauseAt_(pauseAt) {}

    // The changes made so far, one name each ("write", "sync", "move", ...), in order.
    std::vector<std::string> Changes() const;

    platform::FileHandle CreateNew(const platform::Folder& folder,
                                   const std::u16string& name) override;
    platform::FileHandle CreateUnique(const platform::Folder& folder, const std::u16string& prefix,
                                      const std::u16string& suffix, std::u16string& name) override;
    size_t Write(const platform::FileHandle& file, const void* buffer, size_t count) override;
    size_t WriteAt(const platform::FileHandle& file, const void* buffer, size_t count,
                   uint64_t offset) override;
    size_t CopyRange(const platform::FileHandle& from, const platform::FileHandle& to, size_t count,
                     void* bounce) override;
    bool SetEnd(const platform::FileHandle& file) override;
    bool Truncate(const platform::FileHandle& file, uint64_t size) override;
    bool Sync(const platform::FileHandle& file) override;
    bool Reserve(const platform::FileHandle& file, uint64_t offset, uint64_t length) override;
    bool MoveNoReplace(const platform::Folder& folder, const std::u16string& from,
                       const std::u16string& to) override;
    bool Remove(const platform::Folder& folder, const std::u16string& name) override;
    bool SyncFolder(const platform::Folder& folder) override;

private:
    // Counts one change; at the chosen one prints the marker and never returns.
    void Change(const char* what);

    const uint64_t pauseAt_;
    mutable std::mutex mutex_;
    std::vector<std::string> changes_;
};

}  // namespace varnok::test
