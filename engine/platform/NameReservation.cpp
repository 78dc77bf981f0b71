#include "platform/NameReservation.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>

#include "platform/ProcessIdentity.h"
#include "platform/ReservationMarker.h"
#include "platform/SystemCalls.h"

namespace varnok::platform {

using detail::Fail;
using detail::SystemName;

namespace {

constexpr char kMagic[] = "varnok name reservation";
// A reservation is one short line; anything longer is something else.
constexpr size_t kLongest = 200;

std::string OwnLine() {
    std::string line = std::string(kMagic) + " " + BootId() + " " + std::to_string(getpid()) + " " +
                       StartTime(getpid());
    // Last, so that readers of earlier releases, which stop after the start time, still read it.
    const std::string pidNamespace = OwnPidNamespace();
    if (!pidNamespace.empty()) line += " " + pidNamespace;
    return line + "\n";
}

// The reservation line of `name`, or "" when `name` is no reservation.
std::string ReservationLine(const Folder& folder, const std::string& name) {
    struct stat st;
    if (fstatat(folder.fd(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
        st.st_size <= 0 || static_cast<size_t>(st.st_size) > kLongest) {
        return std::string();
    }
    const int fd =
        openat(folder.fd(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::string();
    char bytes[kLongest + 1] = {};
    const ssize_t got = read(fd, bytes, kLongest);
    close(fd);
    const std::string line(bytes, got > 0 ? static_cast<size_t>(got) : 0);
    return line.rfind(kMagic, 0) == 0 ? line : std::string();
}

}  // namespace

namespace {

// Creates the reservation of `name`. Where the caller holds the folder's reservation lock, the
// marker (ReservationMarker.h) is made first and left for the caller to remove (Unmark) once
// the reservation is written and, for a move, replaced; where the folder could not be locked,
// the reservation is made as before, without one.
bool MakeReservation(const Folder& folder, const std::string& name, const ReservationLock& lock) {
    const std::string marker = ReservationMarkerName(name);
    if (lock.held()) {
        // No other maker is at work here, and whatever stands under the name stays.
        struct stat st;
        if (fstatat(folder.fd(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) return Fail(EEXIST);
        const int made = openat(folder.fd(), marker.c_str(),
                                O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, detail::kPrivateMode);
        if (made < 0) return Fail(errno);
        close(made);
    }
    const int fd =
        openat(folder.fd(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
               detail::kPrivateMode);
    if (fd < 0) {
        const int code = errno;
        // What came first is not this maker's: no marker may point at it.
        if (lock.held()) unlinkat(folder.fd(), marker.c_str(), 0);
        return Fail(code);
    }
    const std::string line = OwnLine();
    const bool written = write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    const int code = errno;
    close(fd);
    if (written) return true;
    unlinkat(folder.fd(), name.c_str(), 0);
    if (lock.held()) unlinkat(folder.fd(), marker.c_str(), 0);
    return Fail(code ? code : EIO);
}

void Unmark(const Folder& folder, const std::string& name, const ReservationLock& lock) {
    if (lock.held()) unlinkat(folder.fd(), ReservationMarkerName(name).c_str(), 0);
}

// The name the NTFS driver (ntfs-3g) leaves behind when a rename replaces a file under a long
// name. It first gives what it replaces a temporary name, the new name with ".ntfs-3g-" and
// ten digits behind it, but keeps a name's length in one byte: behind a name of 238 UTF-16
// code units or more the temporary name wraps round to the first (length + 19 - 256) code
// units of the new name, which the driver then cannot find to remove. (At exactly 237 the
// length is 0 and the driver refuses the rename.) "" when there is no such name.
std::string WrappedTemporaryName(const std::u16string& name) {
    constexpr size_t kAdded = 19;  // ".ntfs-3g-" and ten digits
    constexpr size_t kLengths = 256;
    const size_t length = name.size() + kAdded;
    if (length <= kLengths || length >= 2 * kLengths) return std::string();
    const std::u16string cut = name.substr(0, length - kLengths);
    // A cut inside a surrogate pair is no name this process can spell.
    if (cut.back() >= 0xD800 && cut.back() <= 0xDBFF) return std::string();
    std::string system;
    return SystemName(cut, system) ? system : std::string();
}

// Removes `name` when it holds a reservation line that `remove` accepts.
void RemoveReservationAt(const Folder& folder, const std::string& name,
                         bool (*remove)(const std::string& line)) {
    const std::string line = name.empty() ? std::string() : ReservationLine(folder, name);
    if (!line.empty() && remove(line)) unlinkat(folder.fd(), name.c_str(), 0);
}

// Whether the maker of a reservation of `name` is gone between its steps: its marker is still
// there while this process holds the lock.
bool MakerGone(const Folder& folder, const ReservationLock& lock, const std::string& name,
               struct stat& marker) {
    return lock.held() &&
           fstatat(folder.fd(), ReservationMarkerName(name).c_str(), &marker,
                   AT_SYMLINK_NOFOLLOW) == 0 &&
           S_ISREG(marker.st_mode);
}

bool NotOlder(const struct timespec& a, const struct timespec& b) {
    return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec >= b.tv_nsec;
}

Reservation JudgeLine(const std::string& line) {
    if (line.empty()) return Reservation::None;
    std::istringstream fields(line.substr(std::strlen(kMagic)));
    std::string boot, started, pidNamespace;
    long pid = 0;
    // Cut short: its writer is gone.
    if (!(fields >> boot >> pid >> started)) return Reservation::Stale;
    if (boot != BootId()) return Reservation::Stale;
    // The process id means something only in its own PID namespace. A line without one (lines
    // of earlier releases, or of a process that could not read its namespace) is judged by its
    // boot, process id and start time alone.
    if (fields >> pidNamespace && pidNamespace != OwnPidNamespace()) {
        return Reservation::Unjudgeable;
    }
    return StartTime(pid) == started ? Reservation::Live : Reservation::Stale;
}

Reservation Judge(const Folder& folder, const std::string& name, bool makerGone,
                  const struct stat& marker) {
    struct stat st;
    if (fstatat(folder.fd(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return Reservation::None;
    // Created but not yet written when its maker was killed; a file older than the marker
    // stood there before the maker began.
    if (S_ISREG(st.st_mode) && st.st_size == 0) {
        return makerGone && NotOlder(st.st_mtim, marker.st_mtim) ? Reservation::Stale
                                                                 : Reservation::None;
    }
    return JudgeLine(ReservationLine(folder, name));
}

// RemoveStaleReservation under a lock the caller took (or could not take).
bool RemoveStale(const Folder& folder, const std::u16string& name, const std::string& system,
                 const ReservationLock& lock) {
    struct stat marker;
    const bool makerGone = MakerGone(folder, lock, system, marker);
    const bool removed = Judge(folder, system, makerGone, marker) == Reservation::Stale &&
                         unlinkat(folder.fd(), system.c_str(), 0) == 0;
    if (makerGone) {
        // Its move may have gone through, leaving the name the NTFS driver wraps round.
        RemoveReservationAt(folder, WrappedTemporaryName(name), [](const std::string& line) {
            return JudgeLine(line) == Reservation::Stale;
        });
        // The marker goes last: a kill before leaves it to tell the next job the same.
        Unmark(folder, system, lock);
    }
    return removed;
}

}  // namespace

bool ReserveName(const Folder& folder, const std::u16string& name) {
    std::string system;
    if (!folder.IsOpen() || !SystemName(name, system)) return false;
    const ReservationLock lock(folder, true);
    const bool made = MakeReservation(folder, system, lock);
    Unmark(folder, system, lock);
    return made;
}

Reservation JudgeReservation(const Folder& folder, const std::u16string& name) {
    std::string system;
    if (!folder.IsOpen() || !SystemName(name, system)) return Reservation::None;
    // Without waiting: a maker that holds the lock is at work, and its marker tells nothing.
    const ReservationLock lock(folder, false);
    struct stat marker;
    return Judge(folder, system, MakerGone(folder, lock, system, marker), marker);
}

bool RemoveStaleReservation(const Folder& folder, const std::u16string& name) {
    std::string system;
    if (!folder.IsOpen() || !SystemName(name, system)) return false;
    const ReservationLock lock(folder, false);
    return RemoveStale(folder, name, system, lock);
}

bool MoveOverReservation(const Folder& folder, const std::u16string& from,
                         const std::u16string& to) {
    std::string source, target;
    if (!folder.IsOpen() || !SystemName(from, source) || !SystemName(to, target)) return false;
    // The lock and the marker stay until the rename is done and what it left is cleared.
    const ReservationLock lock(folder, true);
    if (!MakeReservation(folder, target, lock)) {
        if (LastError() != EEXIST || !RemoveStale(folder, to, target, lock) ||
            !MakeReservation(folder, target, lock)) {
            return false;
        }
    }
    // The name must still hold this process's own reservation: a rename replaces whatever is
    // there.
    const std::string own = OwnLine();
    if (ReservationLine(folder, target) != own) {
        Unmark(folder, target, lock);
        return Fail(EEXIST);
    }
    const bool moved = renameat(folder.fd(), source.c_str(), folder.fd(), target.c_str()) == 0;
    const int code = errno;
    if (moved) {
        RemoveReservationAt(folder, WrappedTemporaryName(to),
                            [](const std::string& line) { return line == OwnLine(); });
    } else if (ReservationLine(folder, target) == own) {
        unlinkat(folder.fd(), target.c_str(), 0);
    }
    Unmark(folder, target, lock);
    return moved || Fail(code);
}

bool MoveNoReplace(const Folder& folder, const std::u16string& from, const std::u16string& to) {
    std::string source, target;
    if (!folder.IsOpen()) return Fail(EBADF);
    if (!SystemName(from, source) || !SystemName(to, target)) return false;
    const int at = folder.fd();
    if (renameat2(at, source.c_str(), at, target.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return Fail(errno);
    // The file system cannot rename without replacing.
    return MoveOverReservation(folder, from, to);
}

}  // namespace varnok::platform
