// A file system for tests that stands in front of the real one (a job's work context points
// to it): it fails a chosen operation, records what the job wrote, synced and moved, or kills
// the process after a chosen write. Each object serves one job at a time; nothing is shared
// between objects.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "CrashStates.h"
#include "TestFiles.h"
#include "platform/FileSystem.h"

namespace varnok::test {

// The kinds of operation a fault can be put on.
enum class OpKind { Read, Write, Sync, Rename, Truncate, Allocate };
inline constexpr OpKind kAllOpKinds[] = {OpKind::Read,   OpKind::Write,    OpKind::Sync,
                                         OpKind::Rename, OpKind::Truncate, OpKind::Allocate};
const char* Name(OpKind kind);

enum class FaultMode { Eio, NoSpace, Short };

// The k-th operation of `kind` (counting from 1) fails, and with `persistent` every later one
// of that kind too. A short transfer stops where the system would stop one, on a page
// boundary of the file (the last one at or before half the bytes), and reports what it moved
// with no error code; operations that move no bytes fail with EIO instead.
struct Fault {
    OpKind kind = OpKind::Read;
    uint64_t k = 1;
    FaultMode mode = FaultMode::Eio;
    bool persistent = false;
    size_t bytes = 0;  // when set, only transfers of exactly this many bytes are counted
};

class FaultyFiles : public platform::FileSystem {
public:
    FaultyFiles() = default;
    explicit FaultyFiles(const Fault& fault) : fault_(fault) {}

    void RecordEvents() { recording_ = true; }
    // Kills this process (SIGKILL) as soon as the n-th write has been made.
    void KillAfterWrite(uint64_t n) { killAfter_ = n; }

    // The operations of `kind` made so far (only those the fault looks at, when it looks at
    // transfers of one size).
    uint64_t Count(OpKind kind) const;
    std::vector<FileEvent> Events() const;

    platform::Folder OpenFolder(const std::u16string& path) override;
    bool LookUp(const platform::Folder& folder, const std::u16string& name, bool follow,
                platform::NameInfo& info) override;
    platform::FileHandle OpenExisting(const platform::Folder& folder, const std::u16string& name,
                                      platform::Access access, platform::Sharing sharing) override;
    platform::FileHandle OpenSideFile(const platform::Folder& folder,
                                      const std::u16string& name) override;
    platform::FileHandle Reopen(const platform::FileHandle& file, platform::Access access) override;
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
    // Counts one operation of `kind`; when it is to fail, leaves the code (0 for a short
    // transfer) in `code` and returns true.
    bool Injected(OpKind kind, int& code, size_t bytes = 0);
    bool Fails(int code);
    size_t Transfer(OpKind kind, const platform::FileHandle& file, size_t count,
                    size_t (*run)(FaultyFiles&, size_t));
    void Note(FileEvent event);
    void AfterWrite();

    platform::SystemFileSystem real_;
    std::optional<Fault> fault_;
    bool recording_ = false;
    uint64_t killAfter_ = 0;
    mutable std::mutex mutex_;
    uint64_t counts_[6] = {};
    uint64_t writes_ = 0;
    std::vector<FileEvent> events_;
};

}  // namespace varnok::test
