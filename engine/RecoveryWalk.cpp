#include "RecoveryWalk.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "BlockXor.h"
#include "KeyStream.h"
#include "UnitChecksums.h"

namespace varnok {

using namespace platform;

namespace {

uint64_t LittleEndian64(const uint8_t* bytes) {
    uint64_t value = 0;
    for (int i = 7; i >= 0; --i) value = value << 8 | bytes[i];
    return value;
}

}  // namespace

WalkResult WalkRegions(CEncDec& engine, EncDecWork& work, const RecoveryRecord& record,
                       const FileHandle& file, const FileHandle& recordFile,
                       uint64_t headerLength, bool toAfter, bool apply, unsigned fromPercent,
                       unsigned toPercent, bool* rewrites) {
    FileSystem& files = *work.files;
    const uint64_t L = record.blockLength;
    const bool scramble = record.kind == kScramble;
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
    const uint64_t regions = record.RegionCount();
    for (uint64_t i = 0; i < regions; ++i) {
        engine.Report(static_cast<unsigned>(fromPercent + (toPercent - fromPercent) * i / regions));
        const uint64_t start = record.RegionStart(i);
        const uint64_t units = UnitCount(start, L);
        stored.resize(static_cast<size_t>(8 * units));
        if (files.ReadAt(recordFile, stored.data(), stored.size(), headerLength + 8 * unitBase) !=
                stored.size() ||
            files.ReadAt(file, data, static_cast<size_t>(L), start) != L) {
            return WalkResult::Failed;
        }
        storedChecksum = ContinueUnitChecksum(storedChecksum, stored.data(), stored.size());
        XorInto(other, data, static_cast<size_t>(L));
        work.keyStreamHeld.held = false;  // keyBuffer holds chain values from here on

        uint64_t dirtyFrom = 0, dirtyTo = 0;  // units rewritten, as one range of the region
        const auto flush = [&] {
            const size_t count = static_cast<size_t>(dirtyTo - dirtyFrom);
            const bool ok = count == 0 ||
                            files.WriteAt(file, data + dirtyFrom, count, start + dirtyFrom) == count;
            dirtyFrom = dirtyTo = 0;
            return ok;
        };
        uint64_t at = 0;
        for (uint64_t u = 0; u < units; ++u) {
            const uint64_t end = UnitEnd(start, L, at);
            const size_t n = static_cast<size_t>(end - at);
            const uint64_t want = LittleEndian64(stored.data() + 8 * u);
            // Either state: a match of the other one as well would take a 64-bit coincidence
            // (or a zero chain value, when both states are the same bytes).
            const bool isBefore = UnitChecksum(data + at, n) == want;
            if (!isBefore && UnitChecksum(other + at, n) != want) return WalkResult::Unverifiable;
            // The next chain value is the region after a scramble, before a restore.
            const bool nextIsOther = scramble == isBefore;
            const bool rewrite = toAfter == isBefore;
            if (rewrite && rewrites) *rewrites = true;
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
        unitBase += units;
    }
    if (storedChecksum != record.unitsChecksum) return WalkResult::Unverifiable;
    engine.Report(toPercent);
    return WalkResult::Done;
}

WalkResult RecoverWithRecord(CEncDec& engine, EncDecWork& work, const RecoveryRecord& record,
                             const FileHandle& file, const std::u16string& recordPath,
                             uint64_t headerLength, const std::u16string& folder,
                             const std::u16string& currentName, bool toAfter) {
    FileSystem& files = *work.files;
    {
        const FileHandle recordFile =
            files.OpenExisting(recordPath, Access::Read, Sharing::ReadOnly);
        if (!recordFile.IsOpen()) return WalkResult::Failed;
        bool rewrites = false;
        WalkResult walked = WalkRegions(engine, work, record, file, recordFile, headerLength,
                                        toAfter, false, 0, 50, &rewrites);
        if (walked == WalkResult::Done && rewrites) {
            walked = WalkRegions(engine, work, record, file, recordFile, headerLength, toAfter,
                                 true, 50, 100, nullptr);
        }
        if (walked != WalkResult::Done) return walked;
    }
    // The end of the file: a scramble's trailer is there after it, the bytes a restore cuts
    // off before it.
    const bool scramble = record.kind == kScramble;
    const uint64_t endAt = scramble ? record.sizeBefore : record.sizeAfter;
    const size_t endLength = record.endBytes.size();
    if (scramble == toAfter &&
        files.WriteAt(file, record.endBytes.data(), endLength, endAt) != endLength) {
        return WalkResult::Failed;
    }
    if (!files.Truncate(file, toAfter ? record.sizeAfter : record.sizeBefore) ||
        !files.Sync(file)) {
        return WalkResult::Failed;
    }
    const std::u16string& name = toAfter ? record.nameAfter : record.nameBefore;
    if (name != currentName &&
        (!files.MoveNoReplace(folder + currentName, folder + name) || !files.SyncFolder(folder))) {
        return WalkResult::Failed;
    }
    // A record left behind is found, walked without a change and removed by the next job.
    files.Remove(recordPath);
    return WalkResult::Done;
}

}  // namespace varnok
