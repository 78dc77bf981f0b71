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

bool ReserveName(const Folder& folder, const std::u16string& name) {
    std::string system;
    if (!folder.IsOpen() || !SystemName(name, system)) return false;
    const int fd =
        openat(folder.fd(), system.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
               detail::kPrivateMode);
    if (fd < 0) return Fail(errno);
    const std::string line = OwnLine();
    const bool written = write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    const int code = errno;
    close(fd);
    if (!written) {
        unlinkat(folder.fd(), system.c_str(), 0);
        return Fail(code ? code : EIO);
    }
    return true;
}

Reservation JudgeReservation(const Folder& folder, const std::u16string& name) {
    std::string system;
    if (!folder.IsOpen() || !SystemName(name, system)) return Reservation::None;
    const std::string line = ReservationLine(folder, system);
    if (line.empty()) return Reservation::None;
    std::istringstream fields(line.substr(std::strlen(kMagic)));
    std::string boot, started, pidNamespace;
    long pid = 0;
    // Cut short: its writer is gone.
    if (!(fields >> boot >> pid >> started)) return Reservation::Stale;
    if (boot != BootId()) return Reservation::Stale;
    // The process id means something only in its own PID namespace. A line without one was
    // written by an earlier release and is judged here, as it always was.
    if (fields >> pidNamespace && pidNamespace != OwnPidNamespace()) {
        return Reservation::Unjudgeable;
    }
    return StartTime(pid) == started ? Reservation::Live : Reservation::Stale;
}

bool RemoveStaleReservation(const Folder& folder, const std::u16string& name) {
    std::string system;
    return JudgeReservation(folder, name) == Reservation::Stale && SystemName(name, system) &&
           unlinkat(folder.fd(), system.c_str(), 0) == 0;
}

bool MoveOverReservation(const Folder& folder, const std::u16string& from,
                         const std::u16string& to) {
    std::string source, target;
    if (!folder.IsOpen() || !SystemName(from, source) || !SystemName(to, target)) return false;
    if (!ReserveName(folder, to)) {
        if (LastError() != EEXIST || !RemoveStaleReservation(folder, to) ||
            !ReserveName(folder, to)) {
            return false;
        }
    }
    // The name must still hold this process's own reservation: a rename replaces whatever is
    // there.
    if (ReservationLine(folder, target) != OwnLine()) return Fail(EEXIST);
    if (renameat(folder.fd(), source.c_str(), folder.fd(), target.c_str()) == 0) return true;
    const int code = errno;
    if (ReservationLine(folder, target) == OwnLine()) unlinkat(folder.fd(), target.c_str(), 0);
    return Fail(code);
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
