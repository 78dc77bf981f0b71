// What lets a name reservation (NameReservation.h) be made in two steps and still never be
// left behind. A reservation is created exclusively (O_EXCL) and then written; on the drivers
// that need reservations nothing can create a file with its contents in one step, and a file
// that is empty is nobody's in particular (a user may keep one). So a reservation is made
// while its maker holds the folder's reservation lock, and between the two steps a marker
// beside it says that it is being made:
//
//   .varnok-reserving-HHHHHHHHHHHHHHHH   (sixteen hexadecimal digits of a checksum of the name)
//
// The maker takes the lock, makes the marker, creates and writes the reservation, removes the
// marker and lets the lock go. A kill releases the lock with the process. So whoever holds the
// lock and still finds a marker knows that its maker is gone somewhere between its steps: an
// empty file under the reserved name that is not older than the marker is that maker's
// reservation cut short, and the marker itself is left over. Only an empty file another
// program creates under the name in the instant between the maker's check that the name is
// free and its own create, followed by a kill of the maker right then, would be taken for one.
//
// The lock is flock(2) on the folder, which the kernel keeps for FUSE file systems too.
#pragma once

#include <string>

#include "platform/Folder.h"

namespace varnok::platform {

// The name of the marker of a reservation under `name` (both as the system spells them).
std::string ReservationMarkerName(const std::string& name);

// The folder's reservation lock, held from a successful take until destruction.
class ReservationLock {
public:
    // `wait`: waits while another maker holds it; otherwise `held` is false at once then.
    // Also false where the folder cannot be opened for the lock (one this process may search
    // but not list).
    ReservationLock(const Folder& folder, bool wait);
    ~ReservationLock();
    ReservationLock(const ReservationLock&) = delete;
    ReservationLock& operator=(const ReservationLock&) = delete;

    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

}  // namespace varnok::platform
