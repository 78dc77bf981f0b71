// Small helpers the fuzz targets share: reading fields off the front of the input, files made
// from fuzzed bytes, and the scratch folder of targets that lay out real files.
#pragma once

#include <dirent.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace varnok::fuzz {

// The input, taken from the front field by field; an exhausted input yields zeros.
class FuzzInput {
public:
    FuzzInput(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
    uint32_t Word() {
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i) value |= static_cast<uint32_t>(Byte()) << (8 * i);
        return value;
    }
    uint16_t Half() { return static_cast<uint16_t>(Byte() | (Byte() << 8)); }
    // What is left, as a whole.
    const uint8_t* rest() const { return data_ + at_; }
    size_t restSize() const { return size_ - at_; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

// A regular file in memory holding `size` bytes, positioned at its start; -1 on failure.
inline int MemoryFile(const void* data, size_t size) {
    const int fd = memfd_create("varnok-fuzz", MFD_CLOEXEC);
    if (fd < 0) return -1;
    const auto* bytes = static_cast<const uint8_t*>(data);
    size_t done = 0;
    while (done < size) {
        const ssize_t n = write(fd, bytes + done, size - done);
        if (n <= 0) {
            close(fd);
            return -1;
        }
        done += static_cast<size_t>(n);
    }
    lseek(fd, 0, SEEK_SET);
    return fd;
}

// A folder of this process's own for the files a target lays out, in memory where possible.
inline std::string ScratchFolder() {
    static const std::string folder = [] {
        const char* shm = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        std::string pattern = std::string(shm) + "/varnok-fuzz-XXXXXX";
        if (!mkdtemp(pattern.data())) std::abort();
        return pattern;
    }();
    return folder;
}

// Removes everything in a folder (files, and folders that are empty).
inline void EmptyFolder(const std::string& folder) {
    DIR* dir = opendir(folder.c_str());
    if (!dir) return;
    while (const dirent* entry = readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) {
            continue;
        }
        const std::string path = folder + "/" + entry->d_name;
        if (unlink(path.c_str()) != 0) rmdir(path.c_str());
    }
    closedir(dir);
}

// Stops the run when a property the code promises does not hold; libFuzzer keeps the input.
inline void Require(bool property) {
    if (!property) std::abort();
}

}  // namespace varnok::fuzz
