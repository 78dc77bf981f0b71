#include "work/BlockTransforms.h"

#include <algorithm>

#include "format/BlockChunks.h"
#include "format/BlockXor.h"
#include "format/Crc32Algebra.h"
#include "format/LittleEndian.h"
#include "format/UnitChecksums.h"
#include "platform/FileService.h"

namespace varnok {

using namespace platform;

namespace {

// Where the block at the output's position starts, provided the file holds all of it.
bool WholeBlockAt(const EncDecWork& work, uint64_t& start) {
    uint64_t size = 0;
    return work.outputHandle && work.files->Seek(*work.outputHandle, 0, Origin::Current, &start) &&
           work.files->GetSize(*work.outputHandle, size) && start <= size &&
           size - start >= work.blockLength;
}

bool MoveBehind(const EncDecWork& work, uint64_t start) {
    return work.files->Seek(*work.outputHandle, static_cast<int64_t>(start + work.blockLength),
                            Origin::Begin);
}

size_t ChunkAt(uint64_t at, uint64_t end) {
    return static_cast<size_t>(std::min(kChunkBytes, end - at));
}

// Where the chunk that begins `at` bytes into a block at file offset `start` ends (at most
// `end`). Chunks end on the file's own 512-byte boundaries wherever the block starts, so every
// unit an in-place job watches (UnitChecksums.h) is read and written whole by one call: an
// interrupted job leaves each unit as it was or as it became.
uint64_t ChunkEnd(uint64_t start, uint64_t at, uint64_t end) {
    return std::min(end, (start + at + kChunkBytes) / kUnitBytes * kUnitBytes - start);
}

// Calls step(at, count) for each chunk of the bytes [from, to) of the block at `start`, and
// stops at the first step that fails.
template <typename Step>
bool ForEachChunk(uint64_t start, uint64_t from, uint64_t to, const Step& step) {
    for (uint64_t at = from; at < to;) {
        const uint64_t end = ChunkEnd(start, at, to);
        if (!step(at, static_cast<size_t>(end - at))) return false;
        at = end;
    }
    return true;
}

// The work on one part of a block: the bytes from `from` to `to` (offsets in the block, on the
// file's unit boundaries), chunk by chunk (ChunkEnd) through `data`, a chunk buffer of the
// part's own, folding what the transform folds into `checksum`. Returns false on a short read
// or write.
//   bool(uint64_t from, uint64_t to, uint8_t* data, BlockChecksum& checksum)
//
// Runs the part work on the two halves of the block at file offset `start` (split at a chunk
// boundary), the first on
// the calling thread and the second on the work context's helper, and returns whether both
// succeeded; the halves touch different bytes of the file and of every buffer. Then `value`
// takes what one Update over the bytes the halves folded, in block order, would leave: each
// half's checksum starts from zero, and their Raw values (Crc32Algebra.h) combine as
// Raw(A B) = Shift(Raw(A), |B|) ^ Raw(B). A block of one chunk stays whole on the calling
// thread and folds straight into `value`. On failure `value` is left as it was.
template <typename PartWork>
bool InTwoHalves(EncDecWork& work, uint64_t start, const PartWork& partWork, uint32_t& value) {
    const uint64_t L = work.blockLength;
    if (L <= kChunkBytes) {
        BlockChecksum checksum(work.crc, value);
        if (!partWork(0, L, work.dataBuffer.get(), checksum)) return false;
        value = checksum.Value();
        return true;
    }
    struct Half {
        uint64_t from;
        uint64_t to;
        uint8_t* data;
        uint32_t raw = 0;
        bool ok = false;
    };
    const uint64_t chunks = (L + kChunkBytes - 1) / kChunkBytes;
    const uint64_t middle =
        (start + (chunks + 1) / 2 * kChunkBytes) / kUnitBytes * kUnitBytes - start;
    Half first{0, middle, work.dataBuffer.get()};
    Half second{middle, L, work.dataBuffer.get() + kChunkBytes};
    const auto run = [&](Half& half) {
        BlockChecksum checksum(work.crc, 0);
        half.ok = partWork(half.from, half.to, half.data, checksum);
        half.raw = ~checksum.Value();
    };
    work.helper.RunBoth([&] { run(first); }, [&] { run(second); });
    if (!first.ok || !second.ok) return false;
    // Without a table Update leaves the value as it is, and so does this.
    if (work.crc.HasTable()) {
        const uint32_t raw = ShiftRegister(first.raw, L - middle) ^ second.raw;
        value = UpdateFromRaw(value, raw, L);
    }
    return true;
}

// Raw of the block at `start` read through `file`, and, when `units` is given, the checksum of
// each of its units as eight little-endian bytes.
bool ReadBlockAt(EncDecWork& work, const FileHandle& file, uint64_t start, uint8_t* units,
                 uint32_t& raw) {
    const uint64_t L = work.blockLength;
    const auto read = [&](uint64_t from, uint64_t to, uint8_t* data, BlockChecksum& checksum) {
        uint8_t* unit = units ? units + 8 * UnitCount(start, from) : nullptr;
        return ForEachChunk(start, from, to, [&](uint64_t at, size_t chunk) {
            if (work.files->ReadAt(file, data, chunk, start + at) != chunk) return false;
            checksum.Add(data, chunk);
            for (uint64_t first = at; unit && first < at + chunk; unit += 8) {
                const uint64_t end = UnitEnd(start, L, first);
                StoreLittleEndian(unit, UnitChecksum(data + (first - at), end - first));
                first = end;
            }
            return true;
        });
    };
    uint32_t value = 0;
    if (!InTwoHalves(work, start, read, value)) return false;
    raw = ~value;
    return true;
}

}  // namespace

bool ScrambleBlockAt(EncDecWork& work, bool keepChain, bool foldChecksum,
                     const ReadCheck& readCheck) {
    uint64_t start = 0;
    if (!WholeBlockAt(work, start)) return false;
    const FileHandle& file = *work.outputHandle;
    uint8_t* key = work.keyBuffer.get();
    work.keyStreamHeld.held = false;
    const auto scramble = [&](uint64_t from, uint64_t to, uint8_t* data, BlockChecksum& checksum) {
        return ForEachChunk(start, from, to, [&](uint64_t at, size_t chunk) {
            if (work.files->ReadAt(file, data, chunk, start + at) != chunk) return false;
            if (readCheck && !readCheck(start + at, data, chunk)) return false;
            if (foldChecksum) checksum.Add(data, chunk);
            const uint8_t* scrambled = key + at;
            if (keepChain) {
                XorInto(key + at, data, chunk);
            } else {
                XorInto(data, key + at, chunk);
                scrambled = data;
            }
            return work.files->WriteAt(file, scrambled, chunk, start + at) == chunk;
        });
    };
    // What the halves fold is taken only when the block is folded.
    uint32_t folded = work.crcValue;
    if (!InTwoHalves(work, start, scramble, folded)) return false;
    if (foldChecksum) work.crcValue = folded;
    return MoveBehind(work, start);
}

bool RestoreBlockAt(EncDecWork& work, const RestoreStep& step) {
    uint64_t start = 0;
    if (!WholeBlockAt(work, start)) return false;
    const FileHandle& file = *work.outputHandle;
    uint8_t* chain = work.chainToggle ? work.keyBuffer.get() : work.chainBuffer.get();
    if (step.keepChain) work.keyStreamHeld.held = false;
    const auto restore = [&](uint64_t from, uint64_t to, uint8_t* data, BlockChecksum& checksum) {
        return ForEachChunk(start, from, to, [&](uint64_t at, size_t chunk) {
            if (work.files->ReadAt(file, data, chunk, start + at) != chunk) return false;
            if (step.readCheck && !step.readCheck(start + at, data, chunk)) return false;
            if (step.keepChain) {
                UnchainInPlace(data, chain + at, chunk);
            } else {
                XorInto(data, chain + at, chunk);
            }
            if (step.foldChecksum) checksum.Add(data, chunk);
            return step.checkOnly || work.files->WriteAt(file, data, chunk, start + at) == chunk;
        });
    };
    // What the halves fold is taken only when the step folds the block.
    uint32_t folded = work.crcValue;
    if (!InTwoHalves(work, start, restore, folded)) return false;
    if (step.foldChecksum) work.crcValue = folded;
    return MoveBehind(work, start);
}

bool SurveyBlock(EncDecWork& work, const FileHandle& file, uint64_t start, uint8_t* units,
                 uint32_t& raw) {
    return ReadBlockAt(work, file, start, units, raw);
}

uint32_t RawKeyChecksum(const EncDecWork& work) {
    BlockChecksum checksum(work.crc, 0);
    const uint64_t L = work.blockLength;
    for (uint64_t at = 0; at < L; at += kChunkBytes) {
        checksum.Add(work.keyBuffer.get() + at, ChunkAt(at, L));
    }
    return ~checksum.Value();
}

bool CheckBlockAt(EncDecWork& work, uint32_t& previousRaw, uint8_t* units, uint64_t* unitCount) {
    uint64_t start = 0;
    uint32_t raw = 0;
    if (!WholeBlockAt(work, start) || !ReadBlockAt(work, *work.outputHandle, start, units, raw)) {
        return false;
    }
    if (unitCount) *unitCount = UnitCount(start, work.blockLength);
    // A restored block is its scrambled block XOR the previous one, so its Raw is theirs
    // XORed. Without a table Update leaves the value as it is, and so does this.
    if (work.crc.HasTable()) {
        work.crcValue = UpdateFromRaw(work.crcValue, raw ^ previousRaw, work.blockLength);
    }
    previousRaw = raw;
    return MoveBehind(work, start);
}

// The entry points every chained method shares.

int TransformBlockForward(CEncDec&, EncDecWork& work) { return ScrambleBlockAt(work, true); }

int TransformBlockBack(CEncDec&, EncDecWork& work, int checkOnly, const ReadCheck& readCheck) {
    RestoreStep step;
    step.checkOnly = checkOnly != 0;
    step.readCheck = readCheck;
    return RestoreBlockAt(work, step) ? 1 : 0;
}

void UnchainBlock(EncDecWork& work, uint8_t* block, uint64_t length) {
    uint8_t* keep = work.chainToggle ? work.chainBuffer.get() : work.keyBuffer.get();
    const uint8_t* chain = work.chainToggle ? work.keyBuffer.get() : work.chainBuffer.get();
    work.keyStreamHeld.held = false;
    KeepAndXor(block, keep, chain, length);
    work.crc.Update(work.crcValue, block, length);
    work.chainToggle = work.chainToggle ? 0 : 1;
}

}  // namespace varnok
