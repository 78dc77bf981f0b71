// Moves that never replace, on file systems that cannot rename without replacing. FUSE file
// systems (the exFAT, FAT and NTFS drivers users' external drives mount with) answer
// renameat2(RENAME_NOREPLACE) with EINVAL, and some refuse hard links, or make a link and an
// unlink that a kill can separate (leaving the file under both names). There the target name
// is first reserved by a small file created exclusively, which a plain rename then replaces in
// one step: a kill at any point leaves the file under one name, and at most a reservation
// beside it.
//
// A reservation holds one line that names the process that made it:
//
//   varnok name reservation BOOT PID START PIDNS
//
// (the boot id, the process id, its start time and its PID namespace; lines of earlier releases
// end after START). One whose process is gone is stale: whatever looks for a free name (a move
// to it, the check that an output name is free, the look for a recovery record) removes it. A
// process id can be looked up only in the PID namespace it was given in: a reservation made in
// another one (a container or a sandbox sharing the folder) in this boot cannot be judged, and
// keeps its name like a live one. One made in an earlier boot is always stale.
//
// A reservation is created and then written, under the folder's reservation lock and with a
// marker beside it while it is made (ReservationMarker.h): an empty file its maker left when
// killed between the two is stale too, and so is the marker. The NTFS driver leaves a copy of
// a reservation it replaces under a cut-down name when the new name is long; the move removes
// it (MoveOverReservation).
#pragma once

#include <string>

#include "platform/Folder.h"

namespace varnok::platform {

// Moves a name to another in the same folder; never replaces anything there (EEXIST). Where the
// file system cannot rename without replacing, it moves over a reservation
// (MoveOverReservation).
bool MoveNoReplace(const Folder& folder, const std::u16string& from, const std::u16string& to);

// Creates a reservation under `name` (EEXIST when anything is there).
bool ReserveName(const Folder& folder, const std::u16string& name);

// What stands under a name, judged as a reservation.
enum class Reservation {
    None,         // no reservation: nothing, or something else
    Live,         // its process is running
    Stale,        // its process is gone, or it was made in an earlier boot
    Unjudgeable,  // made in this boot in another PID namespace: it keeps its name
};
Reservation JudgeReservation(const Folder& folder, const std::u16string& name);

// Removes `name` when it is a stale reservation; true when it did.
bool RemoveStaleReservation(const Folder& folder, const std::u16string& name);

// The fallback of MoveNoReplace: reserves `to`, checks that the reservation is still there, and
// renames `from` over it, then removes what the driver left of the reservation under another
// name. On failure the reservation is removed again.
bool MoveOverReservation(const Folder& folder, const std::u16string& from,
                         const std::u16string& to);

}  // namespace varnok::platform
