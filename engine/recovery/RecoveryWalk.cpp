#include "recovery/RecoveryWalk.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "format/BlockChunks.h"
#include "format/BlockXor.h"
#include "format/Crc32Algebra.h"
#include "format/LittleEndian.h"
#include "format/UnitChecksums.h"
#include "recovery/EndBytes.h"
#include "recovery/InPlacePlan.h"
#include "work/PassKey.h"

namespace varnok {

using namespace platform;

namespace {

// Whether the file holds the record's end bytes at `offset`.
bool EndBytesAt(FileSystem& files, const FileHandle& file, const RecoveryRecord& record,
                uint64_t offset) {
    std::vector<uint8_t> held(record.endBytes.size());
    return files.ReadAt(file, held.data(), held.size(), offset) == held.size() &&
           held == record.endBytes;
}

// Whether the bytes at `offset` are the record's end bytes as a restore's cut may leave them
// when a power cut caught it half done: ext4, xfs and btrfs zero the rest of the new last block
// when a file gets shorter, and that zeroing may reach the disk before the new size does. Each
// byte is then its end byte or zero.
bool EndBytesOrZerosAt(FileSystem& files, const FileHandle& file, const RecoveryRecord& record,
                       uint64_t offset) {
    std::vector<uint8_t> held(record.endBytes.size());
    if (files.ReadAt(file, held.data(), held.size(), offset) != held.size()) return false;
    for (size_t i = 0; i < held.size(); ++i) {
        if (held[i] != record.endBytes[i] && held[i] != 0) return false;
    }
    return true;
}

// Takes `count` bytes out of the file at `offset`: what follows them moves towards the start
// and the file ends that much earlier.
bool TakeOut(FileSystem& files, const FileHandle& file, uint64_t offset, uint64_t count,
             uint64_t size, uint8_t* buffer, uint64_t bufferSize) {
    for (uint64_t from = offset + count; from < size; from += bufferSize) {
        const size_t n = static_cast<size_t>(std::min(bufferSize, size - from));
        if (files.ReadAt(file, buffer, n, from) != n ||
            files.WriteAt(file, buffer, n, from - count) != n) {
            return false;
        }
    }
    return files.Truncate(file, size - count);
}

// The end of the file in the state asked for: a scramble's trailer stands at the size before
// after it and is gone before it; the bytes a restore cuts off stand at the size after before
// it and are gone after it. Bytes another program appended behind the job's own are kept.
bool PutEnd(EncDecWork& work, const RecoveryRecord& record, const FileHandle& file, bool toAfter) {
    FileSystem& files = *work.files;
    const std::vector<uint8_t>& end = record.endBytes;
    const uint64_t before = record.sizeBefore;
    const uint64_t after = record.sizeAfter;
    uint64_t size = 0;
    if (!files.GetSize(file, size)) return false;
    const bool scramble = record.kind == kScramble;
    if (scramble && toAfter) return PutEndBytes(files, file, end, before);
    if (scramble) {
        // Up to its whole trailer, what stands behind the content is the job's own (a
        // trailer cut short by a crash may read as zeros).
        if (size <= after) return size == before || files.Truncate(file, before);
        if (!EndBytesAt(files, file, record, before)) return true;
        return TakeOut(files, file, before, end.size(), size, work.dataBuffer.get(), kBufferSize);
    }
    if (toAfter) {
        return size != before || !EndBytesAt(files, file, record, after) ||
               files.Truncate(file, after);
    }
    // A cut half done (its zeroing on the disk, its size not) is undone like a whole one.
    const bool cutHalfDone = size == before && EndBytesOrZerosAt(files, file, record, after);
    return (size != after && !cutHalfDone) || PutEndBytes(files, file, end, after);
}

// One region of a walk, unit by unit (WalkRegions).
struct RegionWalk {
    FileSystem& files;
    const FileHandle& file;
    bool scramble;
    uint64_t blockLength;
    bool toAfter;
    bool apply;
    uint64_t othersFrom;

    // The units of the region at `start`, read into `data`, with `other` holding each unit's
    // other state: each must match its stored checksum in one state or the other. With `apply`
    // the units not in the state asked for are written in it, in as few writes as there are
    // runs of them; `other` ends up holding the chain value for the next region. The content
    // the job stands for is folded into `plain` when given; `rewrites` tells whether any unit
    // is not in the state asked for.
    WalkResult Units(uint64_t region, uint64_t start, const std::vector<uint8_t>& stored,
                     uint8_t* data, uint8_t* other, BlockChecksum* plain, bool& rewrites) const {
        const uint64_t L = blockLength;
        uint64_t dirtyFrom = 0, dirtyTo = 0;  // units rewritten, as one range of the region
        const auto flush = [&] {
            const size_t count = static_cast<size_t>(dirtyTo - dirtyFrom);
            const bool ok = count == 0 || files.WriteAt(file, data + dirtyFrom, count,
                                                        start + dirtyFrom) == count;
            dirtyFrom = dirtyTo = 0;
            return ok;
        };
        const uint64_t units = stored.size() / 8;
        uint64_t at = 0;
        for (uint64_t u = 0; u < units; ++u) {
            const uint64_t end = UnitEnd(start, L, at);
            const size_t n = static_cast<size_t>(end - at);
            const uint64_t want = LoadLittleEndian(stored.data() + 8 * u);
            // Either state: a match of the other one as well would take a 64-bit coincidence
            // (or a zero chain value, when both states are the same bytes).
            const bool isBefore = UnitChecksum(data + at, n) == want;
            if (!isBefore && UnitChecksum(other + at, n) != want) {
                if (region < othersFrom) return WalkResult::Unverifiable;
                // Another program's bytes: they stay. No later region needs this unit's
                // chain value, as the job wrote nothing from here on that it did not check.
                at = end;
                continue;
            }
            // The next chain value is the region after a scramble, before a restore; the
            // content the job stands for (before a scramble, after a restore) is the other.
            const bool nextIsOther = scramble == isBefore;
            if (plain) plain->Add((nextIsOther ? data : other) + at, n);
            const bool rewrite = toAfter == isBefore;
            rewrites |= rewrite;
            if (apply && rewrite) {
                if (nextIsOther) {
                    std::memcpy(data + at, other + at, n);
                } else {
                    std::swap_ranges(data + at, data + end, other + at);
                }
                if (dirtyTo != at) {
                    if (!flush()) return WalkResult::Failed;
                    dirtyFrom = at;
                }
                dirtyTo = end;
            } else if (!nextIsOther) {
                std::memcpy(other + at, data + at, n);
            }
            at = end;
        }
        if (apply && !flush()) return WalkResult::Failed;
        return WalkResult::Done;
    }
};

}  // namespace

WalkResult WalkRegions(CEncDec& engine, EncDecWork& work, const RecoveryRecord& record,
                       const FileHandle& file, const FileHandle& recordFile, uint64_t headerLength,
                       bool toAfter, bool apply, unsigned fromPercent, unsigned toPercent,
                       bool* rewrites, uint32_t* plainChecksum, uint64_t othersFrom) {
    FileSystem& files = *work.files;
    const uint64_t L = record.blockLength;
    work.method = record.method;
    work.blockLength = L;
    BuildKeyStream(work);
    // `other` starts as the chain value of the region at hand (the key stream for the first);
    // XORed with the region it holds each unit's other state, and it ends up holding the chain
    // value for the next region.
    uint8_t* other = work.keyBuffer.get();
    uint8_t* data = work.dataBuffer.get();
    std::vector<uint8_t> stored;
    uint64_t storedChecksum = 0;
    uint64_t unitBase = 0;
    if (rewrites) *rewrites = false;
    if (plainChecksum && !work.crc.HasTable()) work.crc.BuildTable();
    uint32_t plainValue = 0xFFFFFFFFu;
    const RegionWalk walk{files, file, record.kind == kScramble, L, toAfter, apply, othersFrom};
    const uint64_t regions = record.RegionCount();
    for (uint64_t i = 0; i < regions; ++i) {
        engine.Report(static_cast<unsigned>(fromPercent + (toPercent - fromPercent) * i / regions));
        const uint64_t start = record.RegionStart(i);
        stored.resize(static_cast<size_t>(8 * UnitCount(start, L)));
        if (files.ReadAt(recordFile, stored.data(), stored.size(), headerLength + 8 * unitBase) !=
                stored.size() ||
            files.ReadAt(file, data, static_cast<size_t>(L), start) != L) {
            return WalkResult::Failed;
        }
        storedChecksum = ContinueUnitChecksum(storedChecksum, stored.data(), stored.size());
        XorInto(other, data, static_cast<size_t>(L));
        work.keyStreamHeld.held = false;  // keyBuffer holds chain values from here on

        BlockChecksum plain(work.crc, 0);
        bool regionRewrites = false;
        const WalkResult walked = walk.Units(i, start, stored, data, other,
                                             plainChecksum ? &plain : nullptr, regionRewrites);
        if (walked != WalkResult::Done) return walked;
        if (rewrites && regionRewrites) *rewrites = true;
        if (plainChecksum) plainValue = UpdateFromRaw(plainValue, ~plain.Value(), L);
        unitBase += stored.size() / 8;
    }
    if (storedChecksum != record.unitsChecksum) return WalkResult::Unverifiable;
    if (plainChecksum) *plainChecksum = plainValue;
    engine.Report(toPercent);
    return WalkResult::Done;
}

JobStage StageOf(FileSystem& files, const RecoveryRecord& record, const FileHandle& file,
                 const std::u16string& nameNow) {
    const uint64_t before = record.sizeBefore;
    const uint64_t after = record.sizeAfter;
    uint64_t size = 0;
    if (!files.GetSize(file, size)) return JobStage::Unknown;
    const bool moved = record.Moves() && nameNow == record.nameAfter;
    if (moved) return size >= after ? JobStage::After : JobStage::Unknown;
    // A scramble appends its trailer at the size before; whatever stands there, the blocks
    // tell the rest.
    if (record.kind == kScramble) return size >= before ? JobStage::Before : JobStage::Unknown;
    // A restore cuts off its end bytes before it moves: without a move the cut is its end.
    if (size == after) return record.Moves() ? JobStage::Before : JobStage::After;
    // Not cut yet, or a cut that a power cut caught half done (EndBytesOrZerosAt).
    if (size == before) {
        return EndBytesOrZerosAt(files, file, record, after) ? JobStage::Before : JobStage::Unknown;
    }
    return size > before && EndBytesAt(files, file, record, after) ? JobStage::Before
                                                                   : JobStage::Unknown;
}

WalkResult RecoverWithRecord(CEncDec& engine, EncDecWork& work, const RecoveryRecord& record,
                             const FileHandle& file, const FileHandle& recordFile,
                             uint64_t headerLength, const std::u16string& recordName, bool toAfter,
                             uint64_t othersFrom) {
    FileSystem& files = *work.files;
    bool rewrites = false;
    uint32_t plainChecksum = 0;
    WalkResult walked = WalkRegions(engine, work, record, file, recordFile, headerLength, toAfter,
                                    false, 0, 50, &rewrites, &plainChecksum, othersFrom);
    // The end bytes a scramble appends carry the checksum of its blocks before, those a
    // restore cuts off that of its blocks after: a record whose end bytes do not was not
    // written by the job it describes, and nothing is done with it.
    if (walked == WalkResult::Done && othersFrom == kNoOthers &&
        !EndBytesMatch(record, plainChecksum)) {
        walked = WalkResult::NotAJob;
    }
    if (walked == WalkResult::Done && rewrites) {
        walked = WalkRegions(engine, work, record, file, recordFile, headerLength, toAfter, true,
                             50, 100, nullptr, nullptr, othersFrom);
    }
    if (walked != WalkResult::Done) return walked;
    if (!PutEnd(work, record, file, toAfter) || !files.Sync(file)) return WalkResult::Failed;
    // A record left behind is found, walked without a change and removed by the next job.
    files.Remove(work.folder, recordName);
    return WalkResult::Done;
}

}  // namespace varnok
