// Moves that never replace, on file systems that cannot rename without replacing. FUSE file
// systems (the exFAT, FAT and NTFS drivers users' external drives mount with) answer
// renameat2(RENAME_NOREPLACE) with EINVAL, and some refuse hard links, or make a link and an
// unlink that a kill can separate (leaving the file under both names). There the target name
// is first reserved by a small file created exclusively, which a plain rename then replaces in
// one step: a kill at any point leaves the file under one name, and at most a reservation
// beside it.
//
// A reservation holds a line that names the process that made it (the boot, the process id and
// its start time). One whose process is gone is stale: whatever looks for a free name (a move
// to it, the check that an output name is free, the look for a recovery record) removes it.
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

// Whether `name` is a reservation whose process is gone.
bool IsStaleReservation(const Folder& folder, const std::u16string& name);

// Removes `name` when it is a stale reservation; true when it did.
bool RemoveStaleReservation(const Folder& folder, const std::u16string& name);

// The fallback of MoveNoReplace: reserves `to`, checks that the reservation is still there, and
// renames `from` over it. On failure the reservation is removed again.
bool MoveOverReservation(const Folder& folder, const std::u16string& from,
                         const std::u16string& to);

}  // namespace varnok::platform
