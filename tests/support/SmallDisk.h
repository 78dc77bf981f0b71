// A real, small file system for tests of a full disk: a tmpfs of a few megabytes mounted in a
// fresh folder (only root may mount; elsewhere `usable` is false and `why` says why).
#pragma once

#include <cstdint>
#include <string>

namespace varnok::test {

class SmallDisk {
public:
    explicit SmallDisk(uint64_t bytes);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool usable() const { return mounted_; }
    const std::string& why() const { return why_; }
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

    // Takes up free space with a filler file until exactly `bytes` (whole pages) are free.
    void LeaveFree(uint64_t bytes);
    // Gives back what the filler took.
    void RemoveFiller();
    uint64_t Free() const;

private:
    std::string path_;
    bool mounted_ = false;
    std::string why_;
};

}  // namespace varnok::test
