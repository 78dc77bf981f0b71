// The file services the engine works through: a thin POSIX layer of handle-based services
// (attributes, size look-up, opens with sharing, 64-bit seeks, reads and writes, setting the
// end of a file, moves, a short wait).
//
// Every operation that fails leaves the system error code (errno) where LastError() finds it,
// as the engine's "(%d)" messages show that code.
//
// Sharing between processes is emulated with open-file-description locks (F_OFD_SETLK) on the
// whole file: an open that only reads takes a shared lock, an open that writes or a create takes
// an exclusive one. A conflicting lock makes the open fail with EAGAIN, so two Varnok processes
// never work on the same file at once (the engine's open retries then report it).
//
// Why open-file-description locks and not the classic per-process record locks (F_SETLK): a
// classic lock belongs to the process, so a second open of the same file in the same process
// would not conflict with it, and closing any descriptor of the file (a Reopen's, a check
// pass's) would drop every lock the process holds on it. An open-file-description lock belongs
// to the one open: it conflicts with every other open, in this process too (so an in-place job
// makes its exclusive lock shared, ChangeLock, before its own check pass opens the file), and
// it lasts until that open is closed.
//
// Where the file system cannot lock (the lock call fails with anything but a conflict, EAGAIN
// or EACCES), the file is opened and used without the lock and ChangeLock reports success:
// there nothing keeps a second Varnok process out, and a file is guarded only by the checks
// a job makes against any other program (InPlaceJob.h).
//
// Only regular files are ever opened: a FIFO, a socket or a device could make a read or an open
// block for ever, or never end. Opens do not wait on such an object, and every operation that
// finds one where a file is expected fails with kNotRegularFile.
#pragma once

#include <cerrno>
#include <cstdint>
#include <string>

namespace varnok::platform {

// A file handle that tells apart "never opened" (null), "open failed" (the invalid-handle
// value) and an open file. It owns the descriptor and closes it when destroyed.
class FileHandle {
public:
    enum class State { Null, Invalid, Open };

    FileHandle() = default;
    ~FileHandle() { Close(); }
    FileHandle(FileHandle&& other) noexcept;
    FileHandle& operator=(FileHandle&& other) noexcept;
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    static FileHandle Adopt(int fd) { return FileHandle(fd); }
    static FileHandle InvalidValue() { return FileHandle(kInvalid); }

    State state() const {
        return fd_ == kNull ? State::Null : fd_ == kInvalid ? State::Invalid : State::Open;
    }
    bool IsOpen() const { return fd_ >= 0; }
    int fd() const { return fd_; }

    // Closes an open descriptor; in every state the handle is null afterwards.
    void Close();

private:
    static constexpr int kNull = -1;
    static constexpr int kInvalid = -2;
    explicit FileHandle(int fd) : fd_(fd) {}
    int fd_ = kNull;
};

// What others may do with a file while this process holds it open.
enum class Sharing { ReadOnly, None };
enum class Access { Read, ReadWrite };
enum class Origin { Begin, Current, End };

// The system error code of an operation that found something other than a regular file (a
// FIFO, a socket, a device) where it expects one; a folder gives EISDIR.
inline constexpr int kNotRegularFile = EINVAL;

struct Attributes {
    bool exists = false;
    bool isFolder = false;
    bool isFile = false;  // a regular file
};

// The last system error code of a failed operation on this thread.
int LastError();

// Attributes of the object a path names, following symbolic links. Fails (false, LastError set)
// when nothing is there.
bool GetAttributes(const std::u16string& path, Attributes& attributes);

// Size of the regular file a path names, without opening it. Fails for anything else that
// stands there: EISDIR for a folder, kNotRegularFile for a FIFO, a socket or a device.
bool FindFileSize(const std::u16string& path, uint64_t& size);

// Opens an existing regular file; anything else fails at once (EISDIR, kNotRegularFile) without
// waiting on it. An open with write access never follows a symbolic link.
FileHandle OpenExisting(const std::u16string& path, Access access, Sharing sharing);

// Opens the file `file` is open on once more (the file itself, whatever its name is now), as a
// new open of its own but without a lock: the caller holds the file through `file`. Some
// drivers in user space keep state with each open that a new one starts without.
FileHandle Reopen(const FileHandle& file, Access access);

// Creates a new file for reading and writing, granting others no sharing, readable and
// writable by its owner alone (0600). Fails (EEXIST) when anything, a symbolic link included,
// already stands at the name: an existing file is never opened or written through.
FileHandle CreateNew(const std::u16string& path);

bool GetSize(const FileHandle& file, uint64_t& size);
bool Seek(const FileHandle& file, int64_t offset, Origin origin, uint64_t* newPosition = nullptr);
// Reads or writes until the count is reached, the file ends (read) or an error occurs; returns
// the number of bytes transferred, so a short count means failure.
size_t Read(const FileHandle& file, void* buffer, size_t count);
size_t Write(const FileHandle& file, const void* buffer, size_t count);
// Reads or writes at an offset without moving the file position; counts as for Read and Write.
size_t ReadAt(const FileHandle& file, void* buffer, size_t count, uint64_t offset);
size_t WriteAt(const FileHandle& file, const void* buffer, size_t count, uint64_t offset);
// Copies `count` bytes from one file's position to the other's and moves both positions on, as
// a Read followed by a Write would. The kernel copies where the file systems allow it (no pass
// through this process, and a reflink where the file system shares blocks); elsewhere the
// bytes go through `bounce`, which holds at least `count` bytes. Returns the bytes copied, so
// a short count means failure.
size_t CopyRange(const FileHandle& from, const FileHandle& to, size_t count, void* bounce);
// Makes the current position the end of the file.
bool SetEnd(const FileHandle& file);

// Moves a file to a new name in the same file system; never replaces an existing file (EEXIST).
bool MoveNoReplace(const std::u16string& from, const std::u16string& to);

// The 100 ms pause between open attempts.
void WaitBeforeRetry();

// What in-place work needs to be safe from interruption: syncs, space reserved ahead, exact
// sizes, removal and the identity of a file.

// Stores a code where LastError() finds it on this thread (an operation that fails without a
// system call of its own, or a stand-in layer that fails one on purpose).
void SetLastError(int code);

// Makes the file's data and size durable (fdatasync).
bool Sync(const FileHandle& file);
// Makes the names in a folder durable (fsync of the folder); an empty folder is the current
// one.
bool SyncFolder(const std::u16string& folder);
// Reserves the space of bytes [offset, offset + length) without changing the file's size, so
// that a later write there cannot fail for want of space. EOPNOTSUPP where the file system
// cannot reserve.
bool Reserve(const FileHandle& file, uint64_t offset, uint64_t length);
// Sets the file's size; the file position does not move.
bool Truncate(const FileHandle& file, uint64_t size);
// Removes a name (never a folder).
bool Remove(const std::u16string& path);
// The file's identity on its file system (the inode number): a file keeps it when it is moved
// and a copy does not have it.
bool GetFileId(const FileHandle& file, uint64_t& id);
// What tells whether a file has changed since it was looked at: its identity (file system and
// inode number), size and the times of its last change of content and of any change (which no
// program can set back).
struct FileStamp {
    uint64_t device = 0;
    uint64_t id = 0;
    uint64_t size = 0;
    int64_t modified = 0;  // nanoseconds
    int64_t changed = 0;   // nanoseconds
    bool operator==(const FileStamp&) const = default;
};
bool GetStamp(const FileHandle& file, FileStamp& stamp);
// Changes the lock this open holds on the whole file: exclusive keeps every other open out,
// shared lets other readers in while still keeping writers out.
bool ChangeLock(const FileHandle& file, bool exclusive);
// Whether the bytes [offset, offset + length) of the file are all a hole (they read as zeros
// and take no space), as far as the file system tells; false when it cannot tell.
bool IsHole(const FileHandle& file, uint64_t offset, uint64_t length);

}  // namespace varnok::platform
