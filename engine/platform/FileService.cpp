/*
 * Wraps the Linux file calls behind UTF-16 paths and FileHandle, which owns one descriptor.
 * SystemPath converts the paths, files are opened through OpenRegular, which accepts regular files
 * alone and can lock them, and plain reads and writes run through TransferAll. Fail stores an
 * error number per thread for LastError; success does not reset it, so the number means something
 * only right after a failure. Sequential calls share the handle's file position, while ReadAt and
 * WriteAt leave it where it is.
 */
#include "platform/FileService.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "platform/SystemCalls.h"
#include "platform/Text.h"

namespace varnok::platform {

namespace {

thread_local int t_lastError = 0;

// Takes a whole-file lock owned by the open file description (FileService.h says why). Only a
// conflict (EAGAIN or EACCES) fails, as EAGAIN; any other failure means the file system cannot
// lock, and the file is used without the lock rather than refused.
bool LockWholeFile(int fd, bool exclusive) {
    // The zeroed l_pid matters, as F_OFD_SETLK demands 0 there. Start 0 with length 0 covers the
    // file to its end, however far it grows.
    struct flock lock = {};
    lock.l_type = exclusive ? F_WRLCK : F_RDLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;
    if (fcntl(fd, F_OFD_SETLK, &lock) == 0) return true;
    const int code = errno;
    if (code == EAGAIN || code == EACCES) return detail::Fail(EAGAIN);
    return true;
}

// Makes sure an open descriptor is a regular file, then lets it block like any file again. It
// was opened without blocking so that a FIFO without a writer cannot hold the open.
bool KeepOnlyRegularFile(int fd) {
    struct stat st;
    if (fstat(fd, &st) != 0) return detail::Fail(errno);
    if (!S_ISREG(st.st_mode)) return detail::Fail(detail::NotRegularError(st.st_mode));
    // F_SETFL replaces the status flags as a set, so the current ones are read first and only
    // O_NONBLOCK is taken out.
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return detail::Fail(errno);
    return true;
}

}  // namespace

namespace detail {

// Returns false so that a bool function can record the error and leave in one statement.
bool Fail(int code) {
    t_lastError = code;
    return false;
}

bool SystemPath(const std::u16string& path, std::string& out) {
    if (!Utf16ToUtf8(path, out)) return Fail(EILSEQ);
    // The system calls stop at the first NUL, so a name with one inside would reach a different
    // file: "a", NUL, "b" would open "a".
    if (out.find('\0') != std::string::npos) return Fail(EINVAL);
    return true;
}

// For one name inside a folder: an empty name or one with a slash, which would make it a path,
// fails with EINVAL.
bool SystemName(const std::u16string& name, std::string& out) {
    if (!SystemPath(name, out)) return false;
    if (out.empty() || out.find('/') != std::string::npos) return Fail(EINVAL);
    return true;
}

int NotRegularError(mode_t mode) { return S_ISDIR(mode) ? EISDIR : kNotRegularFile; }

FileHandle OpenRegular(int at, const std::string& name, int flags, bool lock, bool exclusiveLock,
                       mode_t mode) {
    const int fd = openat(at, name.c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, mode);
    if (fd < 0) {
        Fail(errno);
        return FileHandle::InvalidValue();
    }
    // The type is checked before the lock is tried. Whichever fails has already stored its code,
    // so the close below cannot disturb what LastError returns.
    if (!KeepOnlyRegularFile(fd) || (lock && !LockWholeFile(fd, exclusiveLock))) {
        close(fd);
        return FileHandle::InvalidValue();
    }
    return FileHandle::Adopt(fd);
}

}  // namespace detail

using detail::Fail;
using detail::NotRegularError;
using detail::SystemPath;

namespace {

FileHandle OpenLocked(const std::string& name, int flags, bool exclusiveLock, mode_t mode = 0) {
    return detail::OpenRegular(AT_FDCWD, name, flags, true, exclusiveLock, mode);
}

}  // namespace

// The source gives up the descriptor, so that only one handle ever closes it.
FileHandle::FileHandle(FileHandle&& other) noexcept : fd_(other.fd_) { other.fd_ = kNull; }

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
    if (this != &other) {
        // The descriptor held so far is closed first, or it would leak. Without the self check
        // above, a self-assignment would close the very descriptor it is meant to keep.
        Close();
        fd_ = other.fd_;
        other.fd_ = kNull;
    }
    return *this;
}

void FileHandle::Close() {
    if (fd_ >= 0) close(fd_);
    // Forgetting the number keeps a second Close from closing a descriptor the kernel has since
    // given to another open.
    fd_ = kNull;
}

int LastError() { return t_lastError; }

bool GetAttributes(const std::u16string& path, Attributes& attributes) {
    attributes = {};
    std::string name;
    if (!SystemPath(path, name)) return false;
    struct stat st;
    // stat follows symbolic links, so a link counts as what it points to and a dangling one as
    // missing. After any failure all the flags stay cleared, and LastError tells a missing file
    // (ENOENT) from one that could not be examined.
    if (stat(name.c_str(), &st) != 0) return Fail(errno);
    attributes.exists = true;
    attributes.isFolder = S_ISDIR(st.st_mode);
    attributes.isFile = S_ISREG(st.st_mode);
    return true;
}

bool FindFileSize(const std::u16string& path, uint64_t& size) {
    size = 0;
    std::string name;
    if (!SystemPath(path, name)) return false;
    struct stat st;
    if (stat(name.c_str(), &st) != 0) return Fail(errno);
    if (!S_ISREG(st.st_mode)) return Fail(NotRegularError(st.st_mode));
    size = static_cast<uint64_t>(st.st_size);
    return true;
}

FileHandle OpenExisting(const std::u16string& path, Access access, Sharing sharing) {
    std::string name;
    if (!SystemPath(path, name)) return FileHandle::InvalidValue();
    const bool writes = access == Access::ReadWrite;
    // With O_NOFOLLOW an open for writing fails with ELOOP when the last part of the path is a
    // symbolic link; an open for reading follows it.
    const int flags = writes ? (O_RDWR | O_NOFOLLOW) : O_RDONLY;
    return OpenLocked(name, flags, writes || sharing == Sharing::None);
}

FileHandle Reopen(const FileHandle& file, Access access) {
    if (!file.IsOpen()) {
        Fail(EBADF);
        return FileHandle::InvalidValue();
    }
    // The link in /proc names the open file, not a path that may lead elsewhere by now.
    const std::string link = "/proc/self/fd/" + std::to_string(file.fd());
    // This makes a new open file description, with its own position starting at 0 and its own
    // access mode. It takes no lock, because its lock would conflict with an exclusive one held
    // through the first handle.
    return detail::OpenRegular(AT_FDCWD, link, access == Access::ReadWrite ? O_RDWR : O_RDONLY,
                               false, false);
}

FileHandle CreateNew(const std::u16string& path) {
    std::string name;
    if (!SystemPath(path, name)) return FileHandle::InvalidValue();
    // O_EXCL makes the call fail with EEXIST when the name is taken, even by a dangling link, so
    // an existing file is never opened or emptied here.
    return OpenLocked(name, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, true, detail::kPrivateMode);
}

bool GetSize(const FileHandle& file, uint64_t& size) {
    if (!file.IsOpen()) return Fail(EBADF);
    struct stat st;
    if (fstat(file.fd(), &st) != 0) return Fail(errno);
    size = static_cast<uint64_t>(st.st_size);
    return true;
}

bool Seek(const FileHandle& file, int64_t offset, Origin origin, uint64_t* newPosition) {
    if (!file.IsOpen()) return Fail(EBADF);
    const int whence = origin == Origin::Begin     ? SEEK_SET
                       : origin == Origin::Current ? SEEK_CUR
                                                   : SEEK_END;
    // A position before the start fails and leaves the old one in place; one past the end is
    // accepted. Seeking -16 from the end of a 100-byte file gives 84.
    const off_t at = lseek(file.fd(), static_cast<off_t>(offset), whence);
    if (at < 0) return Fail(errno);
    if (newPosition) *newPosition = static_cast<uint64_t>(at);
    return true;
}

namespace {

// Repeats a read or write until `count` bytes have moved, the call moves nothing (end of file)
// or it fails; returns the bytes moved.
template <typename Byte, typename Call>
size_t TransferAll(const FileHandle& file, Byte* buffer, size_t count, Call call) {
    if (!file.IsOpen()) {
        Fail(EBADF);
        return 0;
    }
    size_t done = 0;
    while (done < count) {
        const ssize_t n = call(file.fd(), buffer + done, count - done);
        if (n < 0) {
            // A signal arrived before any byte moved, so the same call is simply repeated.
            if (errno == EINTR) continue;
            Fail(errno);
            break;
        }
        // End of file stores no error: the caller sees only a count below the one it asked for,
        // and LastError may still hold an older code.
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    return done;
}

}  // namespace

size_t Read(const FileHandle& file, void* buffer, size_t count) {
    return TransferAll(file, static_cast<unsigned char*>(buffer), count, ::read);
}

size_t Write(const FileHandle& file, const void* buffer, size_t count) {
    return TransferAll(file, static_cast<const unsigned char*>(buffer), count, ::write);
}

size_t ReadAt(const FileHandle& file, void* buffer, size_t count, uint64_t offset) {
    auto* start = static_cast<unsigned char*>(buffer);
    // The distance of the current place from the start of the buffer is what has moved so far, so
    // each repeat advances the offset too: after 1000 bytes from offset 4096, the next call reads
    // at 5096.
    return TransferAll(file, start, count, [&](int fd, unsigned char* at, size_t n) {
        return ::pread(fd, at, n, static_cast<off_t>(offset + (at - start)));
    });
}

size_t WriteAt(const FileHandle& file, const void* buffer, size_t count, uint64_t offset) {
    const auto* start = static_cast<const unsigned char*>(buffer);
    return TransferAll(file, start, count, [&](int fd, const unsigned char* at, size_t n) {
        return ::pwrite(fd, at, n, static_cast<off_t>(offset + (at - start)));
    });
}

// Copies from the current position of one file to that of the other, advancing both. The bounce
// buffer must hold count bytes, since the kernel may copy nothing and leave the whole range to the
// fallback.
size_t CopyRange(const FileHandle& from, const FileHandle& to, size_t count, void* bounce) {
    if (!from.IsOpen() || !to.IsOpen()) return Fail(EBADF), 0;
    size_t done = 0;
    while (done < count) {
        // The null offsets make the kernel use and advance the file positions, so the fallback
        // below continues exactly where this loop stopped.
        const ssize_t n = copy_file_range(from.fd(), nullptr, to.fd(), nullptr, count - done, 0);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // The kernel cannot copy here (another file system, a kernel without the call, a file
        // system that reports nothing copied): the rest goes through this process.
        const bool unsupported =
            n == 0 || errno == EXDEV || errno == ENOSYS || errno == EOPNOTSUPP || errno == EINVAL;
        if (!unsupported) return Fail(errno), done;
        break;
    }
    if (done == count) return done;
    const size_t rest = count - done;
    // When the source ends early, nothing of this rest is written and only the kernel's part is
    // counted.
    if (Read(from, bounce, rest) != rest) return done;
    return done + Write(to, bounce, rest);
}

// Cuts or extends the file to the current position: at position 5000, an 8000-byte file keeps its
// first 5000 bytes.
bool SetEnd(const FileHandle& file) {
    if (!file.IsOpen()) return Fail(EBADF);
    const off_t at = lseek(file.fd(), 0, SEEK_CUR);
    if (at < 0) return Fail(errno);
    if (ftruncate(file.fd(), at) != 0) return Fail(errno);
    return true;
}

bool MoveNoReplace(const std::u16string& from, const std::u16string& to) {
    std::string source, target;
    if (!SystemPath(from, source) || !SystemPath(to, target)) return false;
    if (renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
        return true;
    }
    // Only these two codes lead to the fallback; others, such as EEXIST for a taken target, are
    // final.
    if (errno != EINVAL && errno != ENOSYS) return Fail(errno);
    // The file system cannot rename without replacing: a hard link fails when the target
    // exists, so link then unlink gives the same guarantee.
    if (link(source.c_str(), target.c_str()) != 0) return Fail(errno);
    // The file has both names at this point. If the old one cannot be removed, the new one is
    // taken back, so that a failed move leaves the file under its old name.
    if (unlink(source.c_str()) != 0) {
        const int code = errno;
        unlink(target.c_str());
        return Fail(code);
    }
    return true;
}

void WaitBeforeRetry() { std::this_thread::sleep_for(std::chrono::milliseconds(100)); }

void SetLastError(int code) { t_lastError = code; }

bool Sync(const FileHandle& file) {
    if (!file.IsOpen()) return Fail(EBADF);
    // fdatasync writes the data and the metadata needed to read it back, such as the size. It does
    // not cover the file's name in its folder, which is what SyncFolder is for.
    if (fdatasync(file.fd()) != 0) return Fail(errno);
    return true;
}

bool SyncFolder(const std::u16string& folder) {
    std::string name;
    // A path without a folder part means the current folder, but open would refuse an empty
    // string.
    if (!SystemPath(folder.empty() ? u"." : folder, name)) return false;
    const int fd = open(name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return Fail(errno);
    const bool synced = fsync(fd) == 0;
    // Saved before close, which may overwrite errno.
    const int code = errno;
    close(fd);
    return synced || Fail(code);
}

bool Reserve(const FileHandle& file, uint64_t offset, uint64_t length) {
    if (!file.IsOpen()) return Fail(EBADF);
    // Sets disk space aside without changing the file's size, so GetSize reports the same number
    // afterwards. A length of 0 fails with EINVAL.
    const int result = fallocate(file.fd(), FALLOC_FL_KEEP_SIZE, static_cast<off_t>(offset),
                                 static_cast<off_t>(length));
    return result == 0 || Fail(errno);
}

bool Truncate(const FileHandle& file, uint64_t size) {
    if (!file.IsOpen()) return Fail(EBADF);
    // Unlike SetEnd, this neither uses nor moves the file position. A size beyond the end extends
    // the file with zeros.
    if (ftruncate(file.fd(), static_cast<off_t>(size)) != 0) return Fail(errno);
    return true;
}

bool Remove(const std::u16string& path) {
    std::string name;
    if (!SystemPath(path, name)) return false;
    // Only the name goes: a handle still open on the file keeps working, and the space is freed
    // after the last one closes.
    return unlink(name.c_str()) == 0 || Fail(errno);
}

bool GetFileId(const FileHandle& file, uint64_t& id) {
    if (!file.IsOpen()) return Fail(EBADF);
    struct stat st;
    if (fstat(file.fd(), &st) != 0) return Fail(errno);
    // An inode number is unique only within one file system; GetStamp records the device as well.
    id = static_cast<uint64_t>(st.st_ino);
    return true;
}

bool GetStamp(const FileHandle& file, FileStamp& stamp) {
    if (!file.IsOpen()) return Fail(EBADF);
    struct stat st;
    if (fstat(file.fd(), &st) != 0) return Fail(errno);
    // Seconds and nanoseconds are joined into one number that compares directly: 2 s and 5 ns give
    // 2,000,000,005.
    const auto nanoseconds = [](const timespec& t) {
        return static_cast<int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
    };
    stamp = {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino),
             static_cast<uint64_t>(st.st_size), nanoseconds(st.st_mtim), nanoseconds(st.st_ctim)};
    return true;
}

// A new lock on the same open file replaces the one it holds. On a conflict this fails with EAGAIN
// and the old lock stays.
bool ChangeLock(const FileHandle& file, bool exclusive) {
    if (!file.IsOpen()) return Fail(EBADF);
    return LockWholeFile(file.fd(), exclusive);
}

bool IsHole(const FileHandle& file, uint64_t offset, uint64_t length) {
    if (!file.IsOpen() || length == 0) return false;
    // Asking moves the file position, which is put back.
    const off_t position = lseek(file.fd(), 0, SEEK_CUR);
    if (position < 0) return false;
    // SEEK_DATA finds the first data at or after the offset. For offset 4096 and length 4096, data
    // at 8192 means the range is a hole, data at 6000 means it is not.
    const off_t data = lseek(file.fd(), static_cast<off_t>(offset), SEEK_DATA);
    // ENXIO: no data at or after the offset.
    const bool hole = data < 0 ? errno == ENXIO : static_cast<uint64_t>(data) >= offset + length;
    // If the position cannot be put back the answer is false, the same as for a range holding
    // data.
    return lseek(file.fd(), position, SEEK_SET) == position && hole;
}

}  // namespace varnok::platform
