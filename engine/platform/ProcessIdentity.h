// What tells one process on this machine from every other, as a name reservation records it
// (NameReservation.h): the boot it runs in, its PID namespace and its start time. A process id
// alone is reused, and means something only in the PID namespace it was given in.
#pragma once

#include <string>

namespace varnok::platform {

// The boot id (/proc/sys/kernel/random/boot_id); "" when it cannot be read.
std::string BootId();

// The PID namespace of this process: the inode number of /proc/self/ns/pid, in decimal; ""
// when it cannot be looked up.
std::string OwnPidNamespace();

// The start time of process `pid` as this process's /proc shows it (field 22 of its stat line,
// in clock ticks since the boot); "" when there is no such process there.
std::string StartTime(long pid);

}  // namespace varnok::platform
