#include "platform/ReservationMarker.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace varnok::platform {

std::string ReservationMarkerName(const std::string& name) {
    // FNV-1a: a marker only has to tell the names in one folder apart.
    uint64_t hash = 0xcbf29ce484222325u;
    for (const char c : name) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3u;
    }
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string marker = ".varnok-reserving-";
    for (int shift = 60; shift >= 0; shift -= 4) marker += kDigits[(hash >> shift) & 0xF];
    return marker;
}

ReservationLock::ReservationLock(const Folder& folder, bool wait) {
    if (!folder.IsOpen()) return;
    // A description of its own, so that the lock conflicts with every other one, in this
    // process too.
    fd_ = openat(folder.fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) return;
    int taken;
    do {
        taken = flock(fd_, LOCK_EX | (wait ? 0 : LOCK_NB));
    } while (taken != 0 && errno == EINTR);
    if (taken != 0) {
        close(fd_);
        fd_ = -1;
    }
}

ReservationLock::~ReservationLock() {
    if (fd_ >= 0) close(fd_);
}

}  // namespace varnok::platform
