/*
 * Gives a test a file system that really runs out of room. The constructor makes the folder and
 * tries the mount, whose result decides whether the object is usable, and the destructor undoes
 * both. Filling is a measurement followed by one allocation of the difference, so the old filler
 * goes first.
 */
#include "SmallDisk.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace varnok::test {

namespace {
constexpr char kFiller[] = ".filler";
}

SmallDisk::SmallDisk(uint64_t bytes) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/varnok-disk-XXXXXX";
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
    if (geteuid() != 0) {
        why_ = "mounting a small tmpfs needs root";
        return;
    }
    const std::string options = "size=" + std::to_string(bytes);
    if (mount("tmpfs", path_.c_str(), "tmpfs", 0, options.c_str()) != 0) {
        why_ = std::string("cannot mount a small tmpfs here: ") + std::strerror(errno);
        return;
    }
    mounted_ = true;
}

SmallDisk::~SmallDisk() {
    // Unmounted before the folder is removed, since a mount point cannot be deleted; the detach
    // works even while files on it are open.
    if (mounted_) umount2(path_.c_str(), MNT_DETACH);
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

uint64_t SmallDisk::Free() const {
    struct statvfs st;
    if (statvfs(path_.c_str(), &st) != 0) return 0;
    return static_cast<uint64_t>(st.f_bavail) * st.f_frsize;
}

void SmallDisk::RemoveFiller() { unlink((path_ + "/" + kFiller).c_str()); }

void SmallDisk::LeaveFree(uint64_t bytes) {
    const std::string filler = path_ + "/" + kFiller;
    RemoveFiller();
    const uint64_t free = Free();
    if (free <= bytes) return;
    const int fd = open(filler.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    // fallocate takes real blocks, where a sparse file would take none: with 1048576 bytes free
    // and 4096 wanted, the filler gets 1044480.
    if (fd < 0 || fallocate(fd, 0, 0, static_cast<off_t>(free - bytes)) != 0) {
        throw std::runtime_error("cannot fill the small disk");
    }
    close(fd);
}

}  // namespace varnok::test
