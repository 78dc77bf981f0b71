// The bare file work of an in-place rewrite of a file's end blocks (the blocks a scramble in
// place rewrites) under each way of making it safe from interruption, so that the ways can be
// compared by time and by the space they need beside the file:
//
//   record_modes none FILE          read and rewrite the blocks; no record, no sync
//   record_modes journal FILE       first copy the blocks' old bytes into a journal beside the
//                                   file (synced and named before the first write), then
//                                   rewrite them and sync the file
//   record_modes checksums FILE     first read every block for a checksum of each 512-byte unit
//                                   into a record beside the file (synced and named before the
//                                   first write), then rewrite them and sync the file
//   record_modes per-block FILE     read each block once: its unit checksums are appended to the
//                                   record and synced, then it is rewritten from memory
//
// Blocks are written back unchanged, so runs may follow each other on the same file. Prints the
// bytes the mode keeps beside the file while it works.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "EndBlockOffsets.h"
#include "format/BlockChunks.h"
#include "format/Trailer.h"
#include "format/UnitChecksums.h"
#include "platform/FileService.h"
#include "platform/LargeBuffer.h"
#include "platform/Text.h"

namespace {

using namespace varnok;
using namespace varnok::platform;

constexpr uint64_t kBlock = kMethod3BlockLength;

bool Fail(const char* what) {
    std::fprintf(stderr, "record_modes: %s failed (%d)\n", what, LastError());
    return false;
}

// Reads the block at `start` chunk by chunk through `chunk` and hands each chunk on.
template <typename Use>
bool EachChunk(const FileHandle& file, uint64_t start, uint8_t* chunk, Use use) {
    for (uint64_t at = 0; at < kBlock; at += kChunkBytes) {
        const size_t n = static_cast<size_t>(std::min(kChunkBytes, kBlock - at));
        if (ReadAt(file, chunk, n, start + at) != n) return Fail("read");
        if (!use(at, chunk, n)) return false;
    }
    return true;
}

// The unit checksums of a chunk (chunks start on unit boundaries here), appended to `out`.
void AddUnits(const uint8_t* chunk, size_t n, std::vector<uint8_t>& out) {
    for (size_t at = 0; at < n; at += kUnitBytes) {
        const uint64_t value = UnitChecksum(chunk + at, std::min<size_t>(kUnitBytes, n - at));
        for (int i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
}

bool Rewrite(const FileHandle& file, const std::vector<uint64_t>& blocks, uint8_t* chunk) {
    for (uint64_t start : blocks) {
        const bool ok = EachChunk(file, start, chunk, [&](uint64_t at, uint8_t* data, size_t n) {
            return WriteAt(file, data, n, start + at) == n || Fail("write");
        });
        if (!ok) return false;
    }
    return true;
}

std::u16string FolderOf(const std::u16string& path) {
    const auto slash = path.rfind(u'/');
    return slash == std::u16string::npos ? std::u16string() : path.substr(0, slash + 1);
}

}  // namespace

int main(int argc, char** argv) {
    std::u16string path;
    const std::string mode = argc == 3 ? argv[1] : "";
    if ((mode != "none" && mode != "journal" && mode != "checksums" && mode != "per-block") ||
        !Utf8ToUtf16(argv[2], path)) {
        std::fprintf(stderr, "usage: record_modes none|journal|checksums|per-block FILE\n");
        return 2;
    }
    const std::u16string record = path + u".record";
    FileHandle file = OpenExisting(path, Access::ReadWrite, Sharing::ReadOnly);
    uint64_t size = 0;
    if (!file.IsOpen() || !GetSize(file, size)) return Fail("open"), 1;
    const std::vector<uint64_t> blocks = bench::EndBlockOffsets(size);
    const LargeBuffer chunk = AllocateLargeBuffer(kChunkBytes);
    const LargeBuffer block = AllocateLargeBuffer(kBlock);
    uint64_t beside = 0;  // bytes kept beside the file

    bool ok = true;
    if (mode == "none") {
        ok = Rewrite(file, blocks, chunk.get());
    } else if (mode == "journal" || mode == "checksums") {
        // The record is written as the blocks are read, then synced and named.
        const bool journal = mode == "journal";
        FileHandle out = CreateNew(record + u".new");
        ok = out.IsOpen() || Fail("record");
        uint64_t written = 0;
        for (uint64_t start : blocks) {
            ok = ok && EachChunk(file, start, chunk.get(), [&](uint64_t, uint8_t* data, size_t n) {
                     std::vector<uint8_t> units;
                     if (!journal) AddUnits(data, n, units);
                     const uint8_t* bytes = journal ? data : units.data();
                     const size_t count = journal ? n : units.size();
                     written += count;
                     return Write(out, bytes, count) == count || Fail("record");
                 });
        }
        beside = written;
        ok = ok && (Sync(out) || Fail("sync")) &&
             ((MoveNoReplace(record + u".new", record) && SyncFolder(FolderOf(record))) ||
              Fail("naming the record")) &&
             Rewrite(file, blocks, chunk.get()) && (Sync(file) || Fail("sync"));
        Remove(ok ? record : record + u".new");
    } else {
        FileHandle out = CreateNew(record + u".new");
        ok = out.IsOpen() || Fail("record");
        bool named = false;
        for (uint64_t start : blocks) {
            std::vector<uint8_t> units;
            ok = ok &&
                 EachChunk(file, start, chunk.get(), [&](uint64_t at, uint8_t* data, size_t n) {
                     std::copy(data, data + n, block.get() + at);
                     AddUnits(data, n, units);
                     return true;
                 });
            ok = ok && (Write(out, units.data(), units.size()) == units.size() || Fail("record")) &&
                 (Sync(out) || Fail("sync"));
            if (ok && !named) {
                ok = (MoveNoReplace(record + u".new", record) && SyncFolder(FolderOf(record))) ||
                     Fail("naming the record");
                named = true;
            }
            for (uint64_t at = 0; ok && at < kBlock; at += kChunkBytes) {
                const size_t n = static_cast<size_t>(std::min(kChunkBytes, kBlock - at));
                ok = WriteAt(file, block.get() + at, n, start + at) == n || Fail("write");
            }
            beside += units.size();
        }
        ok = ok && (Sync(file) || Fail("sync"));
        Remove(named ? record : record + u".new");
    }
    std::printf("%llu\n", static_cast<unsigned long long>(beside));
    return ok ? 0 : 1;
}
