// A real file system of a chosen kind for tests: an image file made with the kind's own tools,
// mounted in a fresh folder, through a loop device by the kernel's driver (xfs, btrfs) or by a
// driver in user space (NTFS through ntfs-3g, exFAT through exfat-fuse, FAT32 through fusefat),
// the way users' external drives are mounted. Where the running kernel has its own FAT and
// exFAT drivers (Debian's desktops mount USB disks with them; the test machine of
// tests/kernel-drives has them), FAT32 and exFAT are also mounted through those, with the
// options a desktop uses. It needs root, loop devices and FUSE; elsewhere `usable` is false and
// `why` says why.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace varnok::test {

class LoopFileSystem {
public:
    // `kind`: one of Kinds().
    LoopFileSystem(const std::string& kind, uint64_t megabytes);
    ~LoopFileSystem();
    LoopFileSystem(const LoopFileSystem&) = delete;
    LoopFileSystem& operator=(const LoopFileSystem&) = delete;

    bool usable() const { return mounted_; }
    const std::string& why() const { return why_; }
    const std::string& path() const { return mountPoint_; }
    std::string operator/(const std::string& name) const { return mountPoint_ + "/" + name; }

    // Unmounts the file system and mounts it again (a drive taken out and put back in).
    bool Remount();
    // Takes up free space with a filler file until about `bytes` are free.
    void LeaveFree(uint64_t bytes);
    void RemoveFiller();
    uint64_t Free() const;

    // "xfs", "btrfs", "ntfs", "exfat" (exfat-fuse), "fat" (fusefat), and "kernel_vfat" and
    // "kernel_exfat" where the running kernel has those drivers.
    static std::vector<std::string> Kinds();
    // Whether `kind` is mounted by the kernel's own driver.
    static bool KernelDriver(const std::string& kind);

private:
    bool Mount();
    void Unmount();

    std::string kind_;
    std::string folder_;  // holds the image and the mount point
    std::string image_;
    std::string mountPoint_;
    std::string loopDevice_;  // exFAT's driver wants a block device
    bool mounted_ = false;
    std::string why_;
};

}  // namespace varnok::test
