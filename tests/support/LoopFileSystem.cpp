/*
 * Builds a file system inside an image file, mounts it, and cleans it up again when the object
 * goes. The constructor makes a temporary folder, sizes and formats the image, then calls Mount;
 * the destructor calls Unmount and deletes the folder. Run returns an empty string on success, so
 * why_ serves both as the result of the last command and as the explanation shown to a test, and
 * mounted_ follows from it. Unmount has to come before a new Mount or the deletion, which is the
 * order Remount and the destructor keep. LeaveFree and Free work on the mounted folder to bring a
 * test close to a full disk.
 */
#include "LoopFileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/statvfs.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "Process.h"

namespace varnok::test {

namespace {

constexpr char kFiller[] = ".filler";

// Runs a command; "" when it succeeded, else what it said.
std::string Run(const std::vector<std::string>& argv) {
    const ProcessRun run = RunProcess(argv);
    if (run.exitCode == 0) return std::string();
    return CommandLine(argv) + ": " + (run.err.empty() ? run.out : run.err);
}

// Whether a process still has `image` open or on its command line (a driver in user space
// that has not ended yet after its file system was unmounted).
bool ImageInUse(const std::string& image) {
    // The search reads /proc/<pid>/cmdline for each numeric entry until one matches. A process
    // that ends between the listing and the open gives an empty line, which does not match, and
    // without /proc the answer is false.
    DIR* proc = opendir("/proc");
    bool used = false;
    while (const dirent* entry = proc && !used ? readdir(proc) : nullptr) {
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
        std::ifstream in(std::string("/proc/") + entry->d_name + "/cmdline");
        const std::string line((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
        used = line.find(image) != std::string::npos;
    }
    if (proc) closedir(proc);
    return used;
}

// Whether the running kernel has the file system `type`, loaded or as a module.
bool KernelHas(const std::string& type) {
    std::ifstream known("/proc/filesystems");
    for (std::string line; std::getline(known, line);) {
        // Names stand at the end of a line, after a tab. The whitespace test before the name keeps
        // a search for "fat" from matching "vfat", where the character before the suffix is "v".
        if (line.size() > type.size() &&
            line.compare(line.size() - type.size(), type.size(), type) == 0 &&
            std::isspace(static_cast<unsigned char>(line[line.size() - type.size() - 1]))) {
            return true;
        }
    }
    struct utsname system;
    if (uname(&system) != 0) return false;
    const std::string modules = std::string("/lib/modules/") + system.release + "/kernel/fs/";
    // The vfat module lies in the folder of the FAT code, as fat/vfat.ko, while exfat lies in a
    // folder of its own name, as exfat/exfat.ko.
    const std::string folder = type == "vfat" ? "fat" : type;
    for (const char* ending : {".ko", ".ko.xz", ".ko.zst"}) {
        if (access((modules + folder + "/" + type + ending).c_str(), F_OK) == 0) return true;
    }
    return false;
}

}  // namespace

std::vector<std::string> LoopFileSystem::Kinds() {
    std::vector<std::string> kinds = {"xfs", "btrfs", "ntfs", "exfat", "fat"};
    if (KernelHas("vfat")) kinds.push_back("kernel_vfat");
    if (KernelHas("exfat")) kinds.push_back("kernel_exfat");
    return kinds;
}

bool LoopFileSystem::KernelDriver(const std::string& kind) {
    // rfind with position 0 can match only at the start, so this is a prefix test.
    return kind == "xfs" || kind == "btrfs" || kind.rfind("kernel_", 0) == 0;
}

// A folder or image that cannot be made throws. A missing root identity or a failing format or
// mount command does not: it leaves mounted_ false and the reason in why_, so that a test can skip
// itself.
LoopFileSystem::LoopFileSystem(const std::string& kind, uint64_t megabytes) : kind_(kind) {
    const char* tmp = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset. mkdtemp writes the name it chose over the XXXXXX in this
    // string, which is why the paths are built only after the call.
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/varnok-" + kind + "-XXXXXX";
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    folder_ = pattern;
    image_ = folder_ + "/image";
    mountPoint_ = folder_ + "/mounted";
    if (geteuid() != 0) {
        why_ = "mounting a file system image needs root";
        return;
    }
    std::filesystem::create_directory(mountPoint_);
    const int fd = open(image_.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    // The shift turns mebibytes into bytes: 64 becomes 67108864. ftruncate only sets the length,
    // so where sparse files are supported the image takes up disk space only as it is written.
    const bool sized = fd >= 0 && ftruncate(fd, static_cast<off_t>(megabytes << 20)) == 0;
    if (fd >= 0) close(fd);
    if (!sized) throw std::runtime_error("cannot make the image");
    // The last branch serves both "fat" and "kernel_vfat": they share one FAT32 format and differ
    // only in the driver that Mount picks.
    const std::vector<std::string> make =
        kind == "xfs"     ? std::vector<std::string>{"mkfs.xfs", "-q", "-f", image_}
        : kind == "btrfs" ? std::vector<std::string>{"mkfs.btrfs", "-q", "-f", image_}
        : kind == "ntfs"  ? std::vector<std::string>{"mkntfs", "-q", "-F", "-f", image_}
        : kind == "exfat" || kind == "kernel_exfat"
            ? std::vector<std::string>{"mkfs.exfat", image_}
            : std::vector<std::string>{"mkfs.vfat", "-F", "32", image_};
    why_ = Run(make);
    if (why_.empty()) Mount();
}

// Unmounting comes first, or remove_all would walk into the mounted file system. The error_code
// overload keeps a failed deletion from throwing out of the destructor.
LoopFileSystem::~LoopFileSystem() {
    Unmount();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

// A loop device attached here stays in loopDevice_ even when the mount command then fails; Unmount
// detaches it whether or not anything was mounted.
bool LoopFileSystem::Mount() {
    if (kind_ == "exfat") {
        const ProcessRun loop = RunProcess({"losetup", "-f", "--show", image_});
        if (loop.exitCode != 0) {
            why_ = "no loop device: " + loop.err;
            return false;
        }
        // losetup prints the device it picked followed by a newline, which must not become part of
        // the path.
        loopDevice_ = loop.out.substr(0, loop.out.find('\n'));
    }
    // The kernel's FAT and exFAT drivers with the options Debian's desktop (udisks) gives them.
    const std::vector<std::string> mount =
        kind_ == "kernel_vfat" ? std::vector<std::string>{"mount",
                                                          "-t",
                                                          "vfat",
                                                          "-o",
                                                          "loop,utf8,shortname=mixed",
                                                          image_,
                                                          mountPoint_}
        : kind_ == "kernel_exfat"
            ? std::vector<std::string>{"mount", "-t",       "exfat", "-o", "loop,iocharset=utf8",
                                       image_,  mountPoint_}
        : kind_ == "ntfs"  ? std::vector<std::string>{"ntfs-3g", image_, mountPoint_}
        : kind_ == "exfat" ? std::vector<std::string>{"mount.exfat-fuse", loopDevice_, mountPoint_}
        : kind_ == "fat"   ? std::vector<std::string>{"fusefat", "-o", "rw+", image_, mountPoint_}
                           : std::vector<std::string>{"mount", "-o", "loop", image_, mountPoint_};
    why_ = Run(mount);
    mounted_ = why_.empty();
    return mounted_;
}

void LoopFileSystem::Unmount() {
    // A test that failed half way may still hold a file open there: the file system then goes
    // once that is closed.
    if (mounted_ && !Run({"umount", mountPoint_}).empty()) Run({"umount", "-l", mountPoint_});
    mounted_ = false;
    // The device is detached only after the unmount, since until then the driver works on it.
    if (!loopDevice_.empty()) {
        Run({"losetup", "-d", loopDevice_});
        loopDevice_.clear();
    }
    // A driver in user space writes its last changes after the unmount returns.
    for (int i = 0; i < 500 && ImageInUse(image_); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// The image is not formatted again, so files written before are there afterwards. On false, why()
// holds the reason of the failed mount.
bool LoopFileSystem::Remount() {
    Unmount();
    return Mount();
}

uint64_t LoopFileSystem::Free() const {
    struct statvfs st;
    if (statvfs(mountPoint_.c_str(), &st) != 0) return 0;
    // f_bavail is the count open to unprivileged users, in units of f_frsize: 1000 blocks of 4096
    // bytes give 4096000. A failed query yields 0, which LeaveFree takes as nothing to fill.
    return static_cast<uint64_t>(st.f_bavail) * st.f_frsize;
}

void LoopFileSystem::RemoveFiller() { unlink((mountPoint_ + "/" + kFiller).c_str()); }

void LoopFileSystem::LeaveFree(uint64_t bytes) {
    // An earlier filler goes first, so that repeated calls measure the real free space and do not
    // add up. The sync writes out pending changes, the removal among them, before the measurement.
    RemoveFiller();
    sync();
    const uint64_t free = Free();
    // This also guards the unsigned subtractions below, which would wrap round if less were free
    // than asked for.
    if (free <= bytes) return;
    const int fd =
        open((mountPoint_ + "/" + kFiller).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) throw std::runtime_error("cannot make the filler");
    // Reserved where the file system can, else written.
    std::vector<char> zeros(1 << 20);
    const bool reserved = fallocate(fd, 0, 0, static_cast<off_t>(free - bytes)) == 0;
    // With 2.5 MiB to fill and no reservation, the writes ask for 1, 1 and 0.5 MiB; after a
    // reservation the loop does not run. A write that fails, for instance because the disk is
    // already full, ends the filling without an error.
    for (uint64_t left = reserved ? 0 : free - bytes; left > 0;) {
        const size_t n = static_cast<size_t>(std::min<uint64_t>(left, zeros.size()));
        const ssize_t written = write(fd, zeros.data(), n);
        if (written <= 0) break;
        left -= static_cast<uint64_t>(written);
    }
    // Written data may sit in memory with no blocks assigned yet; the sync makes the filler really
    // take its space before the test goes on.
    fsync(fd);
    close(fd);
}

}  // namespace varnok::test
