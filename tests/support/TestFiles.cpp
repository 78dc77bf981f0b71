/*
 * Builds, rewrites and compares the files that tests work on, with plain system calls. Writing
 * goes through one loop that finishes partial writes, and whole-file reads are a size query
 * followed by a positioned read. Folder-wide helpers share one listing of regular files, so links
 * and subfolders stay out of snapshots, replacements and comparisons. Setup failures are mostly
 * thrown as runtime_error, while the comparisons answer false.
 */
#include "TestFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <stdexcept>

namespace varnok::test {

TempDir::TempDir() : TempDir("") {}

TempDir::TempDir(const std::string& base) {
    const char* tmp = std::getenv("TMPDIR");
    // An explicit base wins, then TMPDIR; a TMPDIR that is set but empty counts as unset.
    const std::string folder = !base.empty() ? base : tmp && *tmp ? tmp : "/tmp";
    std::string pattern = folder + "/varnok-test-XXXXXX";
    // mkdtemp writes the chosen name over the six X's in the string itself, so the path is taken
    // from it only afterwards.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

std::string MemoryFolder() {
    struct stat st;
    const bool usable =
        stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode) && access("/dev/shm", W_OK) == 0;
    return usable ? "/dev/shm" : "";
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

// Each generator word fills four bytes, lowest first, and each leftover byte uses up a word of its
// own. For 6 bytes, the first word gives bytes 0 to 3, the second byte 4 and the third byte 5. So
// a shorter result need not be a prefix of a longer one from the same seed: with 8 bytes, byte 5
// comes from the second word. Shifting, rather than copying memory, keeps the bytes the same on
// any byte order.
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

// write may take fewer bytes than asked, so this goes on from where the last call stopped. Writing
// starts at the descriptor's current position, which callers set beforehand; empty data makes no
// call at all.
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
    // lstat looks at the link itself, so a dangling link exists here, while FileSize follows links
    // and throws for it.
    return lstat(path.c_str(), &st) == 0;
}

uint64_t FileSize(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) throw std::runtime_error("no file " + path);
    return static_cast<uint64_t>(st.st_size);
}

// Setting the size first makes the whole file a hole, and the two writes then fill in only the
// ends. `size` must be at least the length of `tail`, because the seek goes to the difference: for
// a size of 1000000 and a tail of 16 bytes, to 999984.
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

// Names come in the order readdir gives them, unsorted. A folder that cannot be opened gives an
// empty list, and lstat keeps out symbolic links, even those to regular files.
std::vector<std::string> FileNames(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    if (!dir) return names;
    while (dirent* entry = readdir(dir)) {
        struct stat st;
        const std::string path = folder + "/" + entry->d_name;
        if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) names.push_back(entry->d_name);
    }
    closedir(dir);
    return names;
}

std::map<std::string, Bytes> Snapshot(const std::string& folder) {
    std::map<std::string, Bytes> files;
    for (const std::string& name : FileNames(folder)) files[name] = ReadFile(folder + "/" + name);
    return files;
}

void WriteInPlace(const std::string& path, const Bytes& bytes) {
    // No O_TRUNC here: it would free the blocks that this function is meant to reuse.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) throw std::runtime_error("cannot open " + path);
    WriteAll(fd, bytes.data(), bytes.size(), path);
    // Only a file that was longer is cut (some file systems refuse any other size change).
    struct stat st;
    const bool cut = fstat(fd, &st) == 0 && static_cast<uint64_t>(st.st_size) > bytes.size();
    const bool failed = cut && ftruncate(fd, static_cast<off_t>(bytes.size())) != 0;
    close(fd);
    if (failed) throw std::runtime_error("ftruncate " + path);
}

// Works out first which present files are not wanted, then uses them up as raw material for
// missing names. With a and b present and b and c wanted, a is spare: b is rewritten in place, a
// is renamed to c and rewritten, and nothing is left to unlink.
void ReplaceFolder(const std::string& folder, const FileSet& files) {
    std::vector<std::string> spare;
    for (const std::string& name : FileNames(folder)) {
        if (!files.count(name)) spare.push_back(name);
    }
    for (const auto& [name, bytes] : files) {
        const std::string path = folder + "/" + name;
        if (!Exists(path) && !spare.empty()) {
            rename((folder + "/" + spare.back()).c_str(), path.c_str());
            spare.pop_back();
        }
        WriteInPlace(path, *bytes);
    }
    for (const std::string& name : spare) unlink((folder + "/" + name).c_str());
}

// The size is compared first, so a file of another length is turned down without being read. After
// that a short read counts as a difference.
bool FileHolds(const std::string& path, const Bytes& bytes) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || static_cast<uint64_t>(st.st_size) != bytes.size()) {
        return false;
    }
    // One buffer of 1 MiB per thread, kept between calls so that its memory is touched for the
    // first time only once.
    static thread_local Bytes chunk(1 << 20);
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    bool same = fd >= 0;
    for (size_t at = 0; same && at < bytes.size(); at += chunk.size()) {
        const size_t count = std::min(chunk.size(), bytes.size() - at);
        same =
            pread(fd, chunk.data(), count, static_cast<off_t>(at)) == static_cast<ssize_t>(count) &&
            std::equal(chunk.begin(), chunk.begin() + static_cast<long>(count),
                       bytes.begin() + static_cast<long>(at));
    }
    if (fd >= 0) close(fd);
    return same;
}

bool FolderHolds(const std::string& folder, const FileSet& files, std::string& found) {
    const std::vector<std::string> names = FileNames(folder);
    // Names in a folder are unique, so equal counts together with every present name being wanted
    // mean that none is missing.
    bool same = names.size() == files.size();
    for (const std::string& name : names) {
        const auto wanted = files.find(name);
        if (!same || wanted == files.end() || !FileHolds(folder + "/" + name, *wanted->second)) {
            same = false;
            break;
        }
    }
    // Filled in on success too, from the listing taken at the start.
    found.clear();
    for (const std::string& name : names) {
        found += name + " (" + std::to_string(FileSize(folder + "/" + name)) + " bytes) ";
    }
    return same;
}

Bytes Utf16LeBytes(const std::string& ascii) {
    Bytes bytes;
    for (char c : ascii) {
        bytes.push_back(static_cast<uint8_t>(c));
        // The high byte is zero only for ASCII, so other characters would come out wrong.
        bytes.push_back(0);
    }
    return bytes;
}

void WriteAt(const std::string& path, uint64_t offset, const Bytes& bytes) {
    // Without O_CREAT a missing file throws, and without O_TRUNC the bytes around the written
    // range stay.
    const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0 || lseek(fd, static_cast<off_t>(offset), SEEK_SET) < 0) {
        throw std::runtime_error("cannot write into " + path);
    }
    WriteAll(fd, bytes.data(), bytes.size(), path);
    close(fd);
}

Bytes ReadAt(const std::string& path, uint64_t offset, size_t count) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw std::runtime_error("cannot open " + path);
    Bytes bytes(count);
    size_t done = 0;
    while (done < count) {
        const ssize_t n =
            pread(fd, bytes.data() + done, count - done, static_cast<off_t>(offset + done));
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    close(fd);
    // Cut to what was read, so a range past the end gives fewer bytes: 4 asked at offset 8 of a
    // 10-byte file give 2.
    bytes.resize(done);
    return bytes;
}

}  // namespace varnok::test
