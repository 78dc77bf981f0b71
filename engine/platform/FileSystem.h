// The file services one job works through, as an object: the work context points to one, and
// every read, write, sync, move and size change of the files a job transforms goes through it.
// The system's own services stand behind the default; tests put a layer in front of them that
// fails chosen operations or records what was written, without any state shared between jobs.
//
// Operations behave as the functions of FileService.h and Folder.h of the same names: every
// name is looked up in a folder the job opened once (Folder.h). Any of them may be called from
// a job's thread and its helper at the same time.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "platform/FileService.h"
#include "platform/Folder.h"

namespace varnok::platform {

class FileSystem {
public:
    virtual ~FileSystem() = default;

    virtual Folder OpenFolder(const std::u16string& path) = 0;
    virtual bool LookUp(const Folder& folder, const std::u16string& name, bool follow,
                        NameInfo& info) = 0;
    virtual FileHandle OpenExisting(const Folder& folder, const std::u16string& name, Access access,
                                    Sharing sharing) = 0;
    virtual FileHandle OpenSideFile(const Folder& folder, const std::u16string& name) = 0;
    virtual FileHandle Reopen(const FileHandle& file, Access access) = 0;
    virtual FileHandle CreateNew(const Folder& folder, const std::u16string& name) = 0;
    virtual FileHandle CreateUnique(const Folder& folder, const std::u16string& prefix,
                                    const std::u16string& suffix, std::u16string& name) = 0;
    virtual bool GetSize(const FileHandle& file, uint64_t& size) = 0;
    virtual bool Seek(const FileHandle& file, int64_t offset, Origin origin,
                      uint64_t* newPosition = nullptr) = 0;
    virtual size_t Read(const FileHandle& file, void* buffer, size_t count) = 0;
    virtual size_t Write(const FileHandle& file, const void* buffer, size_t count) = 0;
    virtual size_t ReadAt(const FileHandle& file, void* buffer, size_t count, uint64_t offset) = 0;
    virtual size_t WriteAt(const FileHandle& file, const void* buffer, size_t count,
                           uint64_t offset) = 0;
    virtual size_t CopyRange(const FileHandle& from, const FileHandle& to, size_t count,
                             void* bounce) = 0;
    virtual bool SetEnd(const FileHandle& file) = 0;
    virtual bool Truncate(const FileHandle& file, uint64_t size) = 0;
    virtual bool Sync(const FileHandle& file) = 0;
    virtual bool Reserve(const FileHandle& file, uint64_t offset, uint64_t length) = 0;
    virtual bool MoveNoReplace(const Folder& folder, const std::u16string& from,
                               const std::u16string& to) = 0;
    virtual bool Remove(const Folder& folder, const std::u16string& name) = 0;
    virtual bool SyncFolder(const Folder& folder) = 0;

    // The system error code of the most recent operation that failed with one, on any thread
    // (0: none since ClearFailure). A short transfer at the end of a file has no code.
    int LastFailure() const { return failure_.load(std::memory_order_relaxed); }
    void ClearFailure() { failure_.store(0, std::memory_order_relaxed); }
    // Notes a failure: one of an operation, or one the system did not report (a write the drive
    // read back elsewhere, say).
    void NoteFailure(int code) {
        if (code != 0) failure_.store(code, std::memory_order_relaxed);
    }

private:
    std::atomic<int> failure_{0};
};

// The system's file services. Each work context owns one (it only keeps LastFailure).
class SystemFileSystem : public FileSystem {
public:
    Folder OpenFolder(const std::u16string& path) override;
    bool LookUp(const Folder& folder, const std::u16string& name, bool follow,
                NameInfo& info) override;
    FileHandle OpenExisting(const Folder& folder, const std::u16string& name, Access access,
                            Sharing sharing) override;
    FileHandle OpenSideFile(const Folder& folder, const std::u16string& name) override;
    FileHandle Reopen(const FileHandle& file, Access access) override;
    FileHandle CreateNew(const Folder& folder, const std::u16string& name) override;
    FileHandle CreateUnique(const Folder& folder, const std::u16string& prefix,
                            const std::u16string& suffix, std::u16string& name) override;
    bool GetSize(const FileHandle& file, uint64_t& size) override;
    bool Seek(const FileHandle& file, int64_t offset, Origin origin,
              uint64_t* newPosition) override;
    size_t Read(const FileHandle& file, void* buffer, size_t count) override;
    size_t Write(const FileHandle& file, const void* buffer, size_t count) override;
    size_t ReadAt(const FileHandle& file, void* buffer, size_t count, uint64_t offset) override;
    size_t WriteAt(const FileHandle& file, const void* buffer, size_t count,
                   uint64_t offset) override;
    size_t CopyRange(const FileHandle& from, const FileHandle& to, size_t count,
                     void* bounce) override;
    bool SetEnd(const FileHandle& file) override;
    bool Truncate(const FileHandle& file, uint64_t size) override;
    bool Sync(const FileHandle& file) override;
    bool Reserve(const FileHandle& file, uint64_t offset, uint64_t length) override;
    bool MoveNoReplace(const Folder& folder, const std::u16string& from,
                       const std::u16string& to) override;
    bool Remove(const Folder& folder, const std::u16string& name) override;
    bool SyncFolder(const Folder& folder) override;

private:
    // Passes a result on, noting the code of a failure.
    bool Noted(bool ok);
    size_t Noted(size_t done, size_t count);
};

}  // namespace varnok::platform
