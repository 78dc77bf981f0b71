/*
 * Claims a slot by locking the first lock file that nobody else holds, and keeps its descriptor
 * open for the object's life, because closing it gives the lock up.
 */
#include "WindowSlot.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace varnok {

namespace {

// More windows than this at once share the last slots' places again.
constexpr int kMaxSlots = 64;

}  // namespace

WindowSlot::WindowSlot(const std::string& folder) {
    if (folder.empty() || (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)) return;
    for (int number = 0; number < kMaxSlots; ++number) {
        const std::string path = folder + "/window-slot-" + std::to_string(number);
        const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) return;
        // Without LOCK_NB a taken slot would block here until its holder ended, instead of leading
        // to the next number.
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
            m_fd = fd;
            m_number = number;
            return;
        }
        close(fd);
    }
}

WindowSlot::~WindowSlot() {
    if (m_fd >= 0) close(m_fd);
}

}  // namespace varnok
