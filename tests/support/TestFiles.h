// Files for tests: a temporary folder per test, seeded random content, sparse files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace varnok::test {

using Bytes = std::vector<uint8_t>;

// A fresh folder that is removed with everything in it when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    // The path of a name inside the folder.
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// `count` bytes from a generator seeded with `seed`: the same seed gives the same bytes.
Bytes RandomBytes(size_t count, uint32_t seed);

void WriteFile(const std::string& path, const Bytes& bytes);
Bytes ReadFile(const std::string& path);
bool Exists(const std::string& path);
uint64_t FileSize(const std::string& path);

// A file of `size` bytes that holds no data blocks except `head` at its start and `tail` at its
// end: large files for tests that only care about the ends.
void MakeSparseFile(const std::string& path, uint64_t size, const Bytes& head, const Bytes& tail);
// ASCII text as UTF-16LE bytes (each character, then a zero byte), the way the earliest format
// stores its checksum digits.
Bytes Utf16LeBytes(const std::string& ascii);

// `count` bytes read at `offset`.
Bytes ReadAt(const std::string& path, uint64_t offset, size_t count);

}  // namespace varnok::test
