// Replays a disk's writes as the kernel's write-logging device-mapper target (dm-log-writes)
// recorded them, to look at the disk as a power cut at any flush would have left it. The target
// puts a write into its log only once a flush or a forced-unit-access write made it durable, so
// the log up to a flush entry is exactly what the disk is sure to hold at that flush.
//
//   write_log_replay points LOG FROM-MARK TO-MARK
//       prints the entries to look at, one per line: FROM-MARK itself, every flush and every
//       forced-unit-access write after it, and TO-MARK (marks come from `dmsetup message ...
//       mark NAME`); exits 1 when a mark is not in the log
//   write_log_replay apply LOG DISK AFTER UPTO
//       writes the entries after AFTER (-1: from the first) up to UPTO onto DISK, which held the
//       disk as it was when the log began (up to AFTER, when given)
//
// Exits 2 for bad arguments or a log that is not one, 3 on a read or write error.
//
// The log's layout: sector 0 holds the header (magic, version, entry count, sector size); each
// entry takes one sector (sector, sector count, flags, data length; a mark's name follows in the
// same sector), and a write's data follows its entry in the next sectors.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr uint64_t kMagic = 0x6a736677736872;
constexpr uint64_t kVersion = 1;
constexpr uint64_t kFlush = 1 << 0;
constexpr uint64_t kForcedUnitAccess = 1 << 1;
constexpr uint64_t kDiscard = 1 << 2;
constexpr uint64_t kMark = 1 << 3;

struct LogHeader {
    uint64_t magic;
    uint64_t version;
    uint64_t entries;
    uint32_t sectorSize;
} __attribute__((packed));

struct LogEntry {
    uint64_t sector;
    uint64_t sectors;
    uint64_t flags;
    uint64_t dataLength;
} __attribute__((packed));

struct Entry {
    LogEntry fields;
    std::string mark;     // a mark's name
    uint64_t dataOffset;  // where a write's data is in the log
};

bool ReadAt(int fd, void* buffer, size_t count, uint64_t offset) {
    auto* bytes = static_cast<char*>(buffer);
    while (count > 0) {
        const ssize_t n = pread(fd, bytes, count, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes += n;
        count -= static_cast<size_t>(n);
        offset += static_cast<uint64_t>(n);
    }
    return true;
}

bool WriteAt(int fd, const void* buffer, size_t count, uint64_t offset) {
    const auto* bytes = static_cast<const char*>(buffer);
    while (count > 0) {
        const ssize_t n = pwrite(fd, bytes, count, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes += n;
        count -= static_cast<size_t>(n);
        offset += static_cast<uint64_t>(n);
    }
    return true;
}

// The log's entries in order, or exits with its reason.
std::vector<Entry> ReadLog(int log, uint32_t& sectorSize) {
    LogHeader header{};
    if (!ReadAt(log, &header, sizeof header, 0)) {
        std::perror("reading the log's header");
        std::exit(3);
    }
    if (header.magic != kMagic || header.version != kVersion || header.sectorSize < 512 ||
        header.sectorSize % 512 != 0) {
        std::fprintf(stderr, "not a write log (magic %#" PRIx64 ", version %" PRIu64 ")\n",
                     header.magic, header.version);
        std::exit(2);
    }
    sectorSize = header.sectorSize;
    std::vector<Entry> entries;
    std::vector<char> sector(sectorSize);
    uint64_t at = sectorSize;
    for (uint64_t i = 0; i < header.entries; ++i) {
        if (!ReadAt(log, sector.data(), sectorSize, at)) {
            std::perror("reading the log's entries");
            std::exit(3);
        }
        Entry entry{};
        std::memcpy(&entry.fields, sector.data(), sizeof entry.fields);
        at += sectorSize;
        if (entry.fields.flags & kMark) {
            const size_t length =
                std::min<uint64_t>(entry.fields.dataLength, sectorSize - sizeof entry.fields);
            entry.mark.assign(sector.data() + sizeof entry.fields, length);
        }
        entry.dataOffset = at;
        if (!(entry.fields.flags & kDiscard)) at += entry.fields.sectors * sectorSize;
        entries.push_back(std::move(entry));
    }
    return entries;
}

int IndexOfMark(const std::vector<Entry>& entries, const std::string& name, size_t from) {
    for (size_t i = from; i < entries.size(); ++i) {
        if ((entries[i].fields.flags & kMark) && entries[i].mark == name)
            return static_cast<int>(i);
    }
    return -1;
}

int Points(int log, const std::string& fromMark, const std::string& toMark) {
    uint32_t sectorSize = 0;
    const std::vector<Entry> entries = ReadLog(log, sectorSize);
    const int from = IndexOfMark(entries, fromMark, 0);
    const int to = from < 0 ? -1 : IndexOfMark(entries, toMark, static_cast<size_t>(from));
    if (from < 0 || to < 0) {
        std::fprintf(stderr, "the log has no mark %s\n", (from < 0 ? fromMark : toMark).c_str());
        return 1;
    }
    std::printf("%d\n", from);
    for (int i = from + 1; i < to; ++i) {
        if (entries[static_cast<size_t>(i)].fields.flags & (kFlush | kForcedUnitAccess)) {
            std::printf("%d\n", i);
        }
    }
    std::printf("%d\n", to);
    return 0;
}

int Apply(int log, int disk, long after, long upTo) {
    uint32_t sectorSize = 0;
    const std::vector<Entry> entries = ReadLog(log, sectorSize);
    if (upTo < after || upTo >= static_cast<long>(entries.size())) {
        std::fprintf(stderr, "the log has %zu entries\n", entries.size());
        return 2;
    }
    std::vector<char> data;
    for (long i = after + 1; i <= upTo; ++i) {
        const Entry& entry = entries[static_cast<size_t>(i)];
        const uint64_t length = entry.fields.sectors * sectorSize;
        if (length == 0 || (entry.fields.flags & kMark)) continue;
        data.assign(length, 0);
        // A discarded range reads back as zeros on the disks the tests use.
        if (!(entry.fields.flags & kDiscard) &&
            !ReadAt(log, data.data(), length, entry.dataOffset)) {
            std::perror("reading a write from the log");
            return 3;
        }
        if (!WriteAt(disk, data.data(), length, entry.fields.sector * sectorSize)) {
            std::perror("writing to the disk");
            return 3;
        }
    }
    if (fsync(disk) != 0) {
        std::perror("syncing the disk");
        return 3;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "points" && argc == 5) {
        const int log = open(argv[2], O_RDONLY | O_CLOEXEC);
        if (log < 0) return std::perror(argv[2]), 3;
        return Points(log, argv[3], argv[4]);
    }
    if (command == "apply" && argc == 6) {
        const int log = open(argv[2], O_RDONLY | O_CLOEXEC);
        const int disk = open(argv[3], O_RDWR | O_CLOEXEC);
        if (log < 0 || disk < 0) return std::perror(log < 0 ? argv[2] : argv[3]), 3;
        return Apply(log, disk, std::strtol(argv[4], nullptr, 10),
                     std::strtol(argv[5], nullptr, 10));
    }
    std::fprintf(stderr,
                 "usage: write_log_replay points LOG FROM-MARK TO-MARK\n"
                 "       write_log_replay apply LOG DISK AFTER UPTO\n");
    return 2;
}
