#include "platform/OpenFileLimit.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>

#include <cstdlib>

namespace varnok::platform {

namespace {

// The descriptors open now, counted from /proc/self/fd; where that cannot be read, by asking
// for each number below the soft limit.
uint64_t OpenDescriptorCount(rlim_t softLimit) {
    if (DIR* folder = opendir("/proc/self/fd")) {
        uint64_t count = 0;
        while (const dirent* entry = readdir(folder)) {
            if (entry->d_name[0] != '.') ++count;
        }
        closedir(folder);
        return count > 0 ? count - 1 : 0;  // the folder's own descriptor is gone again
    }
    uint64_t count = 0;
    for (rlim_t fd = 0; fd < softLimit; ++fd) count += fcntl(static_cast<int>(fd), F_GETFD) != -1;
    return count;
}

}  // namespace

bool MakeRoomForDescriptors(uint64_t count, uint64_t& most) {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) {
        most = 0;
        return false;
    }
    const uint64_t inUse = OpenDescriptorCount(limit.rlim_cur);
    const uint64_t needed = inUse + count;
    const auto fits = [&](rlim_t cap) { return cap == RLIM_INFINITY || needed <= cap; };
    if (fits(limit.rlim_cur)) return true;
    if (fits(limit.rlim_max)) {
        limit.rlim_cur = static_cast<rlim_t>(needed);
        if (setrlimit(RLIMIT_NOFILE, &limit) == 0) return true;
    }
    most = limit.rlim_max > inUse ? limit.rlim_max - inUse : 0;
    return false;
}

}  // namespace varnok::platform
