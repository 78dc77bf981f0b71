// A file system for the guest's jobs that stands in front of the real one and counts every
// operation that changes the disk (a write, a sync, a move, a removal, a size change, a
// reservation, a creation). At the entry of a chosen one it prints a cut marker on standard
// output and stops the job there for good, so that the test can cut the virtual machine's power
// with the job's earlier writes, synced or not, as the kernel holds them.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/FileSystem.h"

namespace varnok::test {

class PausingFiles : public platform::FileSystem {
public:
    // `pauseAt`: the change (counting from 1) at whose entry the job stops; 0: never.
    explicit PausingFiles(uint64_t pauseAt) : pauseAt_(pauseAt) {}

    // The changes made so far, one name each ("write", "sync", "move", ...), in order.
    std::vector<std::string> Changes() const;

    platform::Folder OpenFolder(const std::u16string& path) override;
    bool LookUp(const platform::Folder& folder, const std::u16string& name, bool follow,
                platform::NameInfo& info) override;
    platform::FileHandle OpenExisting(const platform::Folder& folder, const std::u16string& name,
                                      platform::Access access, platform::Sharing sharing) override;
    platform::FileHandle Reopen(const platform::FileHandle& file, platform::Access access) override;
    platform::FileHandle OpenSideFile(const platform::Folder& folder,
                                      const std::u16string& name) override;
    platform::FileHandle CreateNew(const platform::Folder& folder,
                                   const std::u16string& name) override;
    platform::FileHandle CreateUnique(const platform::Folder& folder, const std::u16string& prefix,
                                      const std::u16string& suffix, std::u16string& name) override;
    bool GetSize(const platform::FileHandle& file, uint64_t& size) override;
    bool Seek(const platform::FileHandle& file, int64_t offset, platform::Origin origin,
              uint64_t* newPosition) override;
    size_t Read(const platform::FileHandle& file, void* buffer, size_t count) override;
    size_t Write(const platform::FileHandle& file, const void* buffer, size_t count) override;
    size_t ReadAt(const platform::FileHandle& file, void* buffer, size_t count,
                  uint64_t offset) override;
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
    // Passes the real call's failure code on, so the job reads it as from the system.
    template <typename T>
    T Passed(T result) {
        const int code = real_.LastFailure();
        if (code != 0) {
            NoteFailure(code);
            real_.ClearFailure();
        }
        return result;
    }

    platform::SystemFileSystem real_;
    const uint64_t pauseAt_;
    mutable std::mutex mutex_;
    std::vector<std::string> changes_;
};

}  // namespace varnok::test
