// The bare file work of an in-place job, with no computation: the yardstick the in-place
// scramble and restore are measured against.
//
//   io_baseline scramble FILE       FILE becomes FILE.vnv, 32 bytes longer
//   io_baseline restore FILE.vnv    FILE.vnv becomes FILE, 32 bytes shorter
//
// It makes the engine's opens (with their locks), reads, writes, syncs, truncation and moves,
// through the engine's own file services, at the same offsets and in the same chunks: the
// blocks of both ends are read and written back unchanged, and the 32-byte record is appended
// as zeros and cut off again. So `scramble` then `restore` leaves the file as it was. The
// reads of the 16-byte stamp and of the record (detection, probe, count, verification) are
// made as the engine makes them, and so is the recovery record beside the file (its bytes as
// zeros): written while the blocks are first read, synced, named, the folder synced, and
// removed at the end. Its one chunk buffer comes from the same huge-page allocation as the
// engine's buffers, so that neither side pays for small page faults the other avoids.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "EndBlockOffsets.h"
#include "format/BlockChunks.h"
#include "format/Trailer.h"
#include "format/UnitChecksums.h"
#include "job/Naming.h"
#include "platform/FileService.h"
#include "platform/LargeBuffer.h"
#include "platform/Text.h"
#include "recovery/SideFiles.h"

namespace {

using namespace varnok;
using namespace varnok::platform;

constexpr uint64_t kBlock = kMethod3BlockLength;

bool Fail(const char* what) {
    std::fprintf(stderr, "io_baseline: %s failed (%d)\n", what, LastError());
    return false;
}

// Reads every block chunk by chunk and, when `writeBack`, writes each chunk back as it was.
bool PassOverBlocks(const FileHandle& file, uint64_t contentSize, bool writeBack, uint8_t* chunk) {
    for (uint64_t start : bench::EndBlockOffsets(contentSize)) {
        for (uint64_t at = 0; at < kBlock; at += kChunkBytes) {
            const size_t n = static_cast<size_t>(std::min(kChunkBytes, kBlock - at));
            if (ReadAt(file, chunk, n, start + at) != n) return Fail("read");
            if (writeBack && WriteAt(file, chunk, n, start + at) != n) return Fail("write");
        }
    }
    return true;
}

bool ReadLast(const FileHandle& file, uint64_t size, size_t count) {
    uint8_t bytes[kTrailerSize];
    return ReadAt(file, bytes, count, size - count) == count || Fail("read of the end");
}

// The detection read: a separate open for the last 16 bytes.
bool ReadStamp(const std::u16string& path) {
    FileHandle file = OpenExisting(path, Access::Read, Sharing::ReadOnly);
    uint64_t size = 0;
    return (file.IsOpen() && GetSize(file, size) && ReadLast(file, size, 16)) || Fail("stamp");
}

// One pass over a scrambled file: the record's reads around the blocks, and the blocks.
bool RecordPass(const std::u16string& path, bool restore, uint8_t* chunk) {
    if (!ReadStamp(path)) return false;
    FileHandle file =
        OpenExisting(path, restore ? Access::ReadWrite : Access::Read, Sharing::ReadOnly);
    uint64_t size = 0;
    if (!file.IsOpen() || !GetSize(file, size)) return Fail("open");
    if (!ReadLast(file, size, kTrailerSize) || !ReadLast(file, size, kTrailerSize)) return false;
    if (!PassOverBlocks(file, size - kTrailerSize, restore, chunk)) return false;
    if (restore) {
        if (!Seek(file, static_cast<int64_t>(size - kTrailerSize), Origin::Begin) ||
            !SetEnd(file)) {
            return Fail("truncate");
        }
        return true;
    }
    return ReadLast(file, size, kTrailerSize);
}

// The recovery record of a job on `plainPath` rewriting the blocks of `contentSize` bytes of
// content: its unit checksums (zeros here) are written while the blocks are read; the caller
// then names it.
class Record {
public:
    Record(const std::u16string& plainPath, uint64_t contentSize)
        : path_(RecordPath(plainPath)), temp_(RecordTempPath(plainPath)) {
        for (uint64_t start : bench::EndBlockOffsets(contentSize)) {
            bytes_ += 8 * UnitCount(start, kBlock);
        }
        out_ = CreateNew(temp_);
    }
    bool Write() {
        const std::vector<uint8_t> zeros(static_cast<size_t>(bytes_ + 200));
        return (out_.IsOpen() &&
                platform::Write(out_, zeros.data(), zeros.size()) == zeros.size()) ||
               Fail("record");
    }
    bool Name() {
        return (Sync(out_) && MoveNoReplace(temp_, path_) && SyncFolder(FolderOf(path_))) ||
               Fail("naming the record");
    }
    bool Remove() { return platform::Remove(path_) || Fail("removing the record"); }

private:
    std::u16string path_;
    std::u16string temp_;
    uint64_t bytes_ = 0;
    FileHandle out_;
};

bool Scramble(const std::u16string& path, uint8_t* chunk) {
    const std::u16string scrambled = path + u".vnv";
    {
        FileHandle file = OpenExisting(path, Access::ReadWrite, Sharing::ReadOnly);
        uint64_t size = 0;
        if (!file.IsOpen() || !GetSize(file, size)) return Fail("open");
        Record record(path, size);
        if (!PassOverBlocks(file, size, false, chunk) || !record.Write() || !record.Name()) {
            return false;
        }
        if (!Reserve(file, size, kTrailerSize) && LastError() != EOPNOTSUPP) return Fail("reserve");
        if (!PassOverBlocks(file, size, true, chunk)) return false;
        const uint8_t trailer[kTrailerSize] = {};
        if (WriteAt(file, trailer, kTrailerSize, size) != kTrailerSize || !Sync(file)) {
            return Fail("append");
        }
        if (!ChangeLock(file, false) || !RecordPass(path, false, chunk)) return false;
        if (!MoveNoReplace(path, scrambled) || !SyncFolder(FolderOf(path))) return Fail("move");
        return record.Remove();
    }
}

bool Restore(const std::u16string& path, uint8_t* chunk) {
    const std::u16string ext = u".vnv";
    if (path.size() <= ext.size() || path.compare(path.size() - ext.size(), ext.size(), ext)) {
        std::fprintf(stderr, "io_baseline: restore takes a FILE.vnv\n");
        return false;
    }
    const std::u16string plain = path.substr(0, path.size() - ext.size());
    uint64_t size = 0;
    if (!FindFileSize(path, size)) return Fail("size");
    // The check pass writes the record's unit checksums as it reads the blocks.
    Record record(plain, size - kTrailerSize);
    if (!RecordPass(path, false, chunk) || !record.Write() || !record.Name()) return false;
    {
        if (!ReadStamp(path)) return false;
        FileHandle file = OpenExisting(path, Access::ReadWrite, Sharing::ReadOnly);
        if (!file.IsOpen()) return Fail("open");
        if (!ReadLast(file, size, kTrailerSize) || !ReadLast(file, size, kTrailerSize) ||
            !PassOverBlocks(file, size - kTrailerSize, true, chunk)) {
            return false;
        }
        if (!Sync(file) || !Truncate(file, size - kTrailerSize) || !Sync(file)) {
            return Fail("truncate");
        }
        if (!MoveNoReplace(path, plain) || !SyncFolder(FolderOf(path))) return Fail("move");
    }
    return record.Remove();
}

}  // namespace

int main(int argc, char** argv) {
    std::u16string path;
    const std::string job = argc == 3 ? argv[1] : "";
    if ((job != "scramble" && job != "restore") || !Utf8ToUtf16(argv[2], path)) {
        std::fprintf(stderr, "usage: io_baseline scramble FILE | restore FILE.vnv\n");
        return 2;
    }
    const LargeBuffer chunk = AllocateLargeBuffer(kChunkBytes);
    const bool ok = job == "scramble" ? Scramble(path, chunk.get()) : Restore(path, chunk.get());
    return ok ? 0 : 1;
}
