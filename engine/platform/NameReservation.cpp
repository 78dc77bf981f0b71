#include "platform/NameReservation.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/SystemCalls.h"

namespace varnok::platform {

using detail::Fail;
using detail::SystemName;

namespace {

constexpr char kMagic[] = "varnok name reservation";
// A reservation is one short line; anything longer is something else.
constexpr size_t kLongest = 200;

std::string ReadSmallFile(const std::string& path) {
    std::ifstream in(path);
    std::string text;
    std::getline(in, text);
    return text;
}

std::string BootId() { return ReadSmallFile("/proc/sys/kernel/random/boot_id"); }

// The start time of a process (field 22 of its stat line), or "" when there is none.
std::string StartTime(long pid) {
    const std::string line = ReadSmallFile("/proc/" + std::to_string(pid) + "/stat");
    // The command name (field 2) is in parentheses and may hold anything: count from its end.
    const size_t close = line.rfind(')');
    if (close == std::string::npos) return std::string();
    std::istringstream fields(line.substr(close + 2));
    std::string field;
    for (int i = 3; i <= 22 && fields >> field; ++i) {
        if (i == 22) return field;
    }
    return std::string();
}

std::string OwnLine() {
    return std::string(kMagic) + " " + BootId() + " " + std::to_string(getpid()) + " " +
           StartTime(getpid()) + "\n";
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

bool IsStaleReservation(const Folder& folder, const std::u16string& name) {
    std::string system;
    if (!folder.IsOpen() || !SystemName(name, system)) return false;
    const std::string line = ReservationLine(folder, system);
    if (line.empty()) return false;
    std::istringstream fields(line.substr(std::strlen(kMagic)));
    std::string boot, started;
    long pid = 0;
    if (!(fields >> boot >> pid >> started)) return true;  // cut short: its writer is gone
    return boot != BootId() || StartTime(pid) != started;
}

bool RemoveStaleReservation(const Folder& folder, const std::u16string& name) {
    std::string system;
    return IsStaleReservation(folder, name) && SystemName(name, system) &&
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
