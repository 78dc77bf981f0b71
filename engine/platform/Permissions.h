// The permissions a new file takes from the file it was made from: a scrambled copy or a
// restored file is no more open than its source. New files are created readable and writable
// by their owner alone (0600); once complete, before they take their name, they get the
// source's permission bits under the process umask (never the set-user-ID, set-group-ID or
// sticky bits), its access control list and its user extended attributes, where the file
// system keeps them. Under an access control list the group bits are the list's mask: where the
// copy takes the source's list they are the source's (the umask applies to the owner's and
// others' bits alone); where it cannot take the list, its group gets nothing.
#pragma once

#include <sys/types.h>

#include "platform/FileService.h"

namespace varnok::platform {

// The process umask, read without changing it.
mode_t CurrentUmask();

// Gives `copy` the permissions of `source`, as above. What the file system cannot keep (a list
// or attribute it does not support, a mode it ignores) is passed over: the copy then stays as
// private as it was created. False when the permission bits could not be set.
bool KeepPermissionsOf(const FileHandle& source, const FileHandle& copy);

}  // namespace varnok::platform
