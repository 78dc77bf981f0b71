/*
 * Works on the names in a folder through its open descriptor, so a path is resolved only once,
 * when the folder is opened. The operations that take a name first check that the folder is open
 * and convert the name to the system's form, then make one system call relative to the descriptor
 * or hand over to the shared open routine for regular files. Failures leave their code in errno,
 * which is saved wherever a clean-up call could overwrite it. Syncing and listing open the folder
 * afresh through its descriptor, and the questions about the file system go by the type that
 * fstatfs reports.
 */
#include "platform/Folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <cerrno>

#include "platform/SystemCalls.h"
#include "platform/Text.h"

namespace varnok::platform {

using detail::Fail;
using detail::SystemName;

namespace {

// Widened before multiplying, so the product is 64-bit: 2 s and 5 ns give 2000000005.
int64_t Nanoseconds(const timespec& t) {
    return static_cast<int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// Shared by LookUp and GetInfo, so what stands at a name and an open file can be compared field by
// field.
void Describe(const struct stat& st, NameInfo& info) {
    info.type = S_ISREG(st.st_mode)   ? NameInfo::Type::File
                : S_ISDIR(st.st_mode) ? NameInfo::Type::Folder
                : S_ISLNK(st.st_mode) ? NameInfo::Type::Link
                                      : NameInfo::Type::Other;
    info.device = static_cast<uint64_t>(st.st_dev);
    info.id = static_cast<uint64_t>(st.st_ino);
    info.size = static_cast<uint64_t>(st.st_size);
    info.owner = static_cast<uint32_t>(st.st_uid);
    // Drops the file type bits, which info.type already carries: 0100644 becomes 0644.
    info.mode = static_cast<uint32_t>(st.st_mode & 07777);
    info.links = static_cast<uint64_t>(st.st_nlink);
    info.changed = Nanoseconds(st.st_ctim);
}

bool Usable(const Folder& folder) { return folder.IsOpen() || Fail(EBADF); }

}  // namespace

// The copy has its own descriptor and can outlive this folder. If duplicating fails, it still
// carries the path but is not open, so callers check IsOpen().
Folder Folder::Duplicate() const {
    Folder copy;
    copy.path_ = path_;
    if (IsOpen()) {
        const int fd = fcntl(handle_.fd(), F_DUPFD_CLOEXEC, 0);
        if (fd >= 0)
            copy.handle_ = FileHandle::Adopt(fd);
        else
            Fail(errno);
    }
    return copy;
}

Folder OpenFolder(const std::u16string& path) {
    Folder folder;
    std::string name;
    if (!detail::SystemPath(path.empty() ? u"." : path, name)) return folder;
    // A folder that may be searched but not listed (drwx--x--x) still takes look-ups, opens,
    // moves and removals through a path-only handle.
    int fd = open(name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // O_PATH needs no read permission on the folder itself. Only EACCES leads here; a missing
    // folder or a non-folder fails with its first code.
    if (fd < 0 && errno == EACCES) fd = open(name.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        Fail(errno);
        return folder;
    }
    folder.handle_ = FileHandle::Adopt(fd);
    // Keeps the path as given: an empty one stays empty although "." was opened, so PathOf gives
    // bare names.
    folder.path_ = path;
    return folder;
}

bool LookUp(const Folder& folder, const std::u16string& name, bool follow, NameInfo& info) {
    std::string system;
    if (!Usable(folder) || !SystemName(name, system)) return false;
    struct stat st;
    // Without `follow` a symbolic link is described itself, so a dangling link is found; with it,
    // the same link gives ENOENT.
    if (fstatat(folder.fd(), system.c_str(), &st, follow ? 0 : AT_SYMLINK_NOFOLLOW) != 0) {
        return Fail(errno);
    }
    Describe(st, info);
    return true;
}

bool GetInfo(const FileHandle& file, NameInfo& info) {
    if (!file.IsOpen()) return Fail(EBADF);
    struct stat st;
    if (fstat(file.fd(), &st) != 0) return Fail(errno);
    Describe(st, info);
    return true;
}

FileHandle OpenExisting(const Folder& folder, const std::u16string& name, Access access,
                        Sharing sharing) {
    std::string system;
    if (!Usable(folder) || !SystemName(name, system)) return FileHandle::InvalidValue();
    const bool writes = access == Access::ReadWrite;
    const int flags = writes ? (O_RDWR | O_NOFOLLOW) : O_RDONLY;
    // Write access takes the exclusive lock whatever `sharing` says; a read takes it only with
    // Sharing::None, and a shared one otherwise.
    return detail::OpenRegular(folder.fd(), system, flags, true,
                               writes || sharing == Sharing::None);
}

FileHandle OpenSideFile(const Folder& folder, const std::u16string& name) {
    std::string system;
    if (!Usable(folder) || !SystemName(name, system)) return FileHandle::InvalidValue();
    return detail::OpenRegular(folder.fd(), system, O_RDONLY | O_NOFOLLOW, false, false);
}

FileHandle CreateNew(const Folder& folder, const std::u16string& name) {
    std::string system;
    if (!Usable(folder) || !SystemName(name, system)) return FileHandle::InvalidValue();
    // O_EXCL makes the check and the creation one step, so two processes creating the same name
    // cannot both succeed.
    return detail::OpenRegular(folder.fd(), system, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, true,
                               true, detail::kPrivateMode);
}

std::u16string RandomLetters(size_t count) {
    std::u16string letters;
    for (size_t i = 0; i < count; ++i) {
        uint8_t byte = 0;
        if (getrandom(&byte, 1, 0) != 1) {
            Fail(errno);
            // Letters drawn so far are dropped, so a caller never gets a shorter string than it
            // asked for.
            return std::u16string();
        }
        // The remainder picks one of 62 letters: byte 200 gives 200 - 3 * 62 = 14, the letter O.
        letters += kUniqueLetters[byte % kUniqueLetters.size()];
    }
    return letters;
}

FileHandle CreateUnique(const Folder& folder, const std::u16string& prefix,
                        const std::u16string& suffix, std::u16string& name) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::u16string letters = RandomLetters(kUniqueLength);
        if (letters.empty()) return FileHandle::InvalidValue();
        // Set before the attempt, so after a failed create `name` holds the last name tried, not a
        // file that was made.
        name = prefix + letters + suffix;
        FileHandle handle = CreateNew(folder, name);
        // Only a taken name is worth another draw; any other error, such as a full disk, would
        // just repeat and is returned at once.
        if (handle.IsOpen() || LastError() != EEXIST) return handle;
    }
    return FileHandle::InvalidValue();
}

bool Remove(const Folder& folder, const std::u16string& name) {
    std::string system;
    if (!Usable(folder) || !SystemName(name, system)) return false;
    // Flag 0 makes unlinkat refuse folders; a symbolic link is removed itself, not its target.
    return unlinkat(folder.fd(), system.c_str(), 0) == 0 || Fail(errno);
}

bool SyncFolder(const Folder& folder) {
    if (!Usable(folder)) return false;
    // A path-only handle cannot be synced: the folder is opened for reading through it.
    int fd = openat(folder.fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return Fail(errno);
    const bool synced = fsync(fd) == 0;
    // Saved before close, which may change errno; it is used only when the sync failed.
    const int code = errno;
    close(fd);
    return synced || Fail(code);
}

bool IdsLastAcrossMounts(const Folder& folder) {
    constexpr long kMsdos = 0x4d44;
    constexpr long kExfat = 0x2011BAB0;
    constexpr long kFuse = 0x65735546;
    struct statfs fs;
    // When the type cannot be found out, the numbers are taken to last.
    if (!folder.IsOpen() || fstatfs(folder.fd(), &fs) != 0) return true;
    const long type = static_cast<long>(fs.f_type);
    return type != kMsdos && type != kExfat && type != kFuse;
}

// False also when the file system cannot be queried; `available` is then left untouched.
bool CopiesOnWrite(const Folder& folder, uint64_t& available) {
    constexpr long kBtrfs = 0x9123683E;
    constexpr long kBcachefs = 0xca451a4e;
    struct statfs fs;
    if (!folder.IsOpen() || fstatfs(folder.fd(), &fs) != 0) return false;
    const long type = static_cast<long>(fs.f_type);
    if (type != kBtrfs && type != kBcachefs) return false;
    // Such a file system counts its free space as its transactions commit: space another
    // program just took shows only after a sync of the file system.
    syncfs(folder.fd());
    // Asked again because the first figures were taken before the sync.
    if (fstatfs(folder.fd(), &fs) != 0) return false;
    // f_bavail leaves out blocks reserved for the superuser. 1000 blocks of 4096 bytes give
    // 4096000, multiplied in 64 bits.
    available = static_cast<uint64_t>(fs.f_bavail) * static_cast<uint64_t>(fs.f_bsize);
    return true;
}

bool ListNames(const Folder& folder, const std::u16string& prefix,
               std::vector<std::u16string>& names) {
    names.clear();
    std::string start;
    if (!Usable(folder) || !detail::SystemPath(prefix, start)) return false;
    // A fresh open gives the listing its own read position, and closing it leaves the folder's
    // handle open. It needs read permission, so a folder that may only be searched fails here.
    const int fd = openat(folder.fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return Fail(errno);
    // On success the stream owns the descriptor and closedir closes it; on failure it must be
    // closed by hand.
    DIR* listing = fdopendir(fd);
    if (!listing) {
        const int code = errno;
        close(fd);
        return Fail(code);
    }
    for (;;) {
        // readdir returns null both at the end and on an error, and only errno tells them apart.
        // It is reset on each round because the work on the previous name may have set it.
        errno = 0;
        const dirent* entry = readdir(listing);
        if (!entry) break;
        const std::string_view name(entry->d_name);
        if (name == "." || name == ".." || name.substr(0, start.size()) != start) continue;
        std::u16string wide;
        if (Utf8ToUtf16(std::string(name), wide)) names.push_back(std::move(wide));
    }
    const int code = errno;
    closedir(listing);
    // After a read error, `names` keeps what was found before it, in the folder's own order.
    return code == 0 || Fail(code);
}

}  // namespace varnok::platform
