// A folder opened once, and the operations on the names in it. A job opens the folder of its
// work file (and of its output) at its start and from then on finds, opens, creates, moves and
// removes every name relative to that open folder: whatever happens to the path that led there
// meanwhile (a folder on the way renamed, or replaced by a symbolic link to somewhere else), the
// job works on the folder it looked at and on nothing else.
//
// Names are single names (no '/'; EINVAL otherwise). Nothing here follows a symbolic link at the
// name itself, except a read-only open and a look-up that ask for it. Every operation that fails
// leaves the system error code where LastError() finds it.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/FileService.h"

namespace varnok::platform {

class Folder {
public:
    Folder() = default;
    Folder(Folder&&) noexcept = default;
    Folder& operator=(Folder&&) noexcept = default;

    bool IsOpen() const { return handle_.IsOpen(); }
    int fd() const { return handle_.fd(); }
    // The path the folder was opened by, ending in '/' (empty: the current folder). It names
    // the folder in messages and in the paths of what is in it; it is never looked up again.
    const std::u16string& path() const { return path_; }
    // The path of a name in the folder, for messages.
    std::u16string PathOf(const std::u16string& name) const { return path_ + name; }
    // Another handle on the same open folder.
    Folder Duplicate() const;

private:
    friend Folder OpenFolder(const std::u16string& path);
    FileHandle handle_;
    std::u16string path_;
};

// Opens the folder at `path` (a folder path as FolderOf gives it: empty for the current
// folder, or ending in '/'). A folder this process may search but not list is opened all the
// same; only a sync of it then fails. Not open (LastError set) when it cannot be opened.
Folder OpenFolder(const std::u16string& path);

// What stands at a name, as fstatat reports it.
struct NameInfo {
    enum class Type { File, Folder, Link, Other };
    Type type = Type::Other;
    uint64_t device = 0;
    uint64_t id = 0;  // the inode number
    uint64_t size = 0;
    uint32_t owner = 0;
    uint32_t mode = 0;  // the permission bits (07777)
    uint64_t links = 0;
    int64_t changed = 0;  // the time of the last change of any kind, in nanoseconds
};

// What stands at `name`: with `follow`, what a symbolic link there points to. False (LastError:
// ENOENT when nothing is there) when it cannot be looked up.
bool LookUp(const Folder& folder, const std::u16string& name, bool follow, NameInfo& info);
// The same of an open file.
bool GetInfo(const FileHandle& file, NameInfo& info);

// Opens an existing regular file in the folder as OpenExisting does (FileService.h): an open
// that writes never follows a symbolic link, one that only reads does.
FileHandle OpenExisting(const Folder& folder, const std::u16string& name, Access access,
                        Sharing sharing);
// Opens a side file (one this program keeps beside a work file) for reading: never through a
// symbolic link, never waiting on a FIFO, without a lock, and only when it is a regular file
// (EISDIR, kNotRegularFile, ELOOP otherwise).
FileHandle OpenSideFile(const Folder& folder, const std::u16string& name);
// Creates a new file as CreateNew does, readable and writable by its owner alone (0600).
FileHandle CreateNew(const Folder& folder, const std::u16string& name);
// What CreateUnique puts in a name: kUniqueLength random letters and digits, drawn from
// kUniqueLetters.
inline constexpr size_t kUniqueLength = 6;
inline constexpr std::u16string_view kUniqueLetters =
    u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
// Creates a new file (as above) named `prefix`, kUniqueLength random letters and digits and
// `suffix`; the name it got goes to `name`.
FileHandle CreateUnique(const Folder& folder, const std::u16string& prefix,
                        const std::u16string& suffix, std::u16string& name);
// `count` random letters and digits (empty when the system gives no random bytes).
std::u16string RandomLetters(size_t count);
// MoveNoReplace, the move within a folder that never replaces anything, is in
// NameReservation.h beside its fallback.
// Removes a name (never a folder).
bool Remove(const Folder& folder, const std::u16string& name);
// Makes the names in the folder durable.
bool SyncFolder(const Folder& folder);
// Whether the file system keeps a file's identity (its inode number) from one mount to the
// next. FAT and exFAT drivers, and file systems in user space, make the numbers up as they
// mount: there a file is known by its name, its size and its bytes.
bool IdsLastAcrossMounts(const Folder& folder);

// Whether the file system writes changed blocks to new places (copy on write, as btrfs does),
// so that rewriting a block in place needs free space of its own, and in `available` the bytes
// this process may still use there.
bool CopiesOnWrite(const Folder& folder, uint64_t& available);

// The names in the folder that begin with `prefix` (never "." or ".."). A name that is not
// UTF-8 is passed over: this program never writes one.
bool ListNames(const Folder& folder, const std::u16string& prefix,
               std::vector<std::u16string>& names);

}  // namespace varnok::platform
