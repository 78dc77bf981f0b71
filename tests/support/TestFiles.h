// Files for tests: a temporary folder per test, seeded random content, sparse files.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace varnok::test {

using Bytes = std::vector<uint8_t>;

// A fresh folder that is removed with everything in it when the object goes.
class TempDir {
public:
    TempDir();
    // In `base` instead of TMPDIR (or /tmp).
    explicit TempDir(const std::string& base);
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    // The path of a name inside the folder.
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// A folder on a file system in memory (/dev/shm) where there is a writable one, else "": for
// tests that run hundreds of jobs, each of which syncs what it wrote.
std::string MemoryFolder();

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

// The names of the regular files in a folder (not below it), hidden ones included.
std::vector<std::string> FileNames(const std::string& folder);
// Every regular file in a folder (not below it, hidden ones included) with its bytes: what a
// job must leave alone.
std::map<std::string, Bytes> Snapshot(const std::string& folder);

// Files by name, for tests that put the same large files in place hundreds of times. Memory
// that a test touches for the first time is slow to come by on some machines, so these reuse
// what is there: files are rewritten in place (and keep their identity), never copied whole.
using FileSet = std::map<std::string, const Bytes*>;
// Rewrites the file with these bytes in place (it keeps its identity when it exists).
void WriteInPlace(const std::string& path, const Bytes& bytes);
// Makes the folder hold exactly these files: others are moved to a name that is wanted (to be
// rewritten there) or removed.
void ReplaceFolder(const std::string& folder, const FileSet& files);
// Whether the file holds exactly these bytes (compared piece by piece, without a copy of it).
bool FileHolds(const std::string& path, const Bytes& bytes);
// Whether the folder holds exactly these files with exactly these bytes; `found` then
// describes what it holds instead (names and sizes).
bool FolderHolds(const std::string& folder, const FileSet& files, std::string& found);

// `count` bytes read at `offset`.
Bytes ReadAt(const std::string& path, uint64_t offset, size_t count);
// Writes `bytes` at `offset` of an existing file.
void WriteAt(const std::string& path, uint64_t offset, const Bytes& bytes);

}  // namespace varnok::test
