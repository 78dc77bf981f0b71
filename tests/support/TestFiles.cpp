#include "TestFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <stdexcept>

namespace varnok::test {

TempDir::TempDir() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/varnok-test-XXXXXX";
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

Bytes RandomBytes(size_t count, uint32_t seed) {
    std::mt19937 generator(seed);
    Bytes bytes(count);
    size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const uint32_t word = generator();
        for (int k = 0; k < 4; ++k) bytes[i + k] = static_cast<uint8_t>(word >> (8 * k));
    }
    for (; i < count; ++i) bytes[i] = static_cast<uint8_t>(generator());
    return bytes;
}

static void WriteAll(int fd, const uint8_t* data, size_t count, const std::string& path) {
    size_t done = 0;
    while (done < count) {
        const ssize_t n = write(fd, data + done, count - done);
        if (n <= 0) throw std::runtime_error("cannot write " + path);
        done += static_cast<size_t>(n);
    }
}

void WriteFile(const std::string& path, const Bytes& bytes) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) throw std::runtime_error("cannot create " + path);
    WriteAll(fd, bytes.data(), bytes.size(), path);
    close(fd);
}

Bytes ReadFile(const std::string& path) {
    const uint64_t size = FileSize(path);
    return ReadAt(path, 0, static_cast<size_t>(size));
}

bool Exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

uint64_t FileSize(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) throw std::runtime_error("no file " + path);
    return static_cast<uint64_t>(st.st_size);
}

void MakeSparseFile(const std::string& path, uint64_t size, const Bytes& head, const Bytes& tail) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) throw std::runtime_error("cannot create " + path);
    if (ftruncate(fd, static_cast<off_t>(size)) != 0) throw std::runtime_error("ftruncate");
    WriteAll(fd, head.data(), head.size(), path);
    if (lseek(fd, static_cast<off_t>(size - tail.size()), SEEK_SET) < 0) {
        throw std::runtime_error("lseek");
    }
    WriteAll(fd, tail.data(), tail.size(), path);
    close(fd);
}

Bytes Utf16LeBytes(const std::string& ascii) {
    Bytes bytes;
    for (char c : ascii) {
        bytes.push_back(static_cast<uint8_t>(c));
        bytes.push_back(0);
    }
    return bytes;
}

Bytes ReadAt(const std::string& path, uint64_t offset, size_t count) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw std::runtime_error("cannot open " + path);
    Bytes bytes(count);
    size_t done = 0;
    while (done < count) {
        const ssize_t n = pread(fd, bytes.data() + done, count - done,
                                static_cast<off_t>(offset + done));
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    close(fd);
    bytes.resize(done);
    return bytes;
}

}  // namespace varnok::test
