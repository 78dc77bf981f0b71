/*
 * Scrambles, restores or checks one block of the output file, a chunk at a time through
 * dataBuffer. The functions that work on the file start at its current position and on success
 * leave it just behind the block, so repeated calls walk adjacent blocks. Scrambling chains
 * through keyBuffer; restoring takes its chain value from keyBuffer or chainBuffer, as chainToggle
 * says. crcValue runs on from one block to the next.
 */
#include "BlockTransforms.h"

#include <algorithm>

#include "BlockChunks.h"
#include "BlockXor.h"
#include "Crc32Algebra.h"
#include "Method3.h"
#include "platform/FileService.h"

namespace varnok {

using namespace platform;

namespace {

// Where the block at the output's position starts, provided the file holds all of it.
bool WholeBlockAt(const EncDecWork& work, uint64_t& start) {
    uint64_t size = 0;
    // The test start <= size must come first: the subtraction is unsigned and would wrap for a
    // position past the end.
    return work.outputHandle && Seek(*work.outputHandle, 0, Origin::Current, &start) &&
           GetSize(*work.outputHandle, size) && start <= size && size - start >= work.blockLength;
}

bool MoveBehind(const EncDecWork& work, uint64_t start) {
    return Seek(*work.outputHandle, static_cast<int64_t>(start + work.blockLength), Origin::Begin);
}

size_t ChunkAt(uint64_t at, uint64_t length) {
    return static_cast<size_t>(std::min(kChunkBytes, length - at));
}

// Raw of the block read from the output at `start`, chunk by chunk.
bool RawChecksumAt(const EncDecWork& work, uint64_t start, uint32_t& raw) {
    BlockChecksum checksum(work.crc, 0);
    uint8_t* data = work.dataBuffer.get();
    const uint64_t L = work.blockLength;
    for (uint64_t at = 0; at < L; at += kChunkBytes) {
        const size_t chunk = ChunkAt(at, L);
        if (ReadAt(*work.outputHandle, data, chunk, start + at) != chunk) return false;
        checksum.Add(data, chunk);
    }
    raw = ~checksum.Value();
    return true;
}

}  // namespace

bool ScrambleBlockAt(EncDecWork& work, bool keepChain) {
    uint64_t start = 0;
    if (!WholeBlockAt(work, start)) return false;
    const FileHandle& file = *work.outputHandle;
    const uint64_t L = work.blockLength;
    uint8_t* data = work.dataBuffer.get();
    uint8_t* key = work.keyBuffer.get();
    work.keyStreamHeld.held = false;
    BlockChecksum checksum(work.crc, work.crcValue);
    for (uint64_t at = 0; at < L; at += kChunkBytes) {
        const size_t chunk = ChunkAt(at, L);
        if (ReadAt(file, data, chunk, start + at) != chunk) return false;
        // Taken before the XOR, so the checksum covers the plain bytes, the same ones
        // RestoreBlockAt folds in after its XOR.
        checksum.Add(data, chunk);
        const uint8_t* scrambled = key + at;
        if (keepChain) {
            // The key buffer now holds the scrambled bytes: they are what gets written, and the
            // chain value for the next block.
            XorInto(key + at, data, chunk);
        } else {
            XorInto(data, key + at, chunk);
            scrambled = data;
        }
        if (WriteAt(file, scrambled, chunk, start + at) != chunk) return false;
    }
    // Reached only when the whole block was written. A failure midway leaves crcValue as it was,
    // though earlier chunks are already changed in the file.
    work.crcValue = checksum.Value();
    return MoveBehind(work, start);
}

bool RestoreBlockAt(EncDecWork& work, const RestoreStep& step) {
    uint64_t start = 0;
    if (!WholeBlockAt(work, start)) return false;
    const FileHandle& file = *work.outputHandle;
    const uint64_t L = work.blockLength;
    uint8_t* data = work.dataBuffer.get();
    uint8_t* chain = work.chainToggle ? work.keyBuffer.get() : work.chainBuffer.get();
    // Only this mode overwrites the chain buffer; the plain XOR below just reads it.
    if (step.keepChain) work.keyStreamHeld.held = false;
    BlockChecksum checksum(work.crc, work.crcValue);
    for (uint64_t at = 0; at < L; at += kChunkBytes) {
        const size_t chunk = ChunkAt(at, L);
        if (ReadAt(file, data, chunk, start + at) != chunk) return false;
        if (step.keepChain) {
            UnchainInPlace(data, chain + at, chunk);
        } else {
            XorInto(data, chain + at, chunk);
        }
        if (step.foldChecksum) checksum.Add(data, chunk);
        // A check does the same reading, XOR and checksum as a restore and leaves out only the
        // write.
        if (!step.checkOnly && WriteAt(file, data, chunk, start + at) != chunk) return false;
    }
    if (step.foldChecksum) work.crcValue = checksum.Value();
    return MoveBehind(work, start);
}

// Raw of the first blockLength bytes of keyBuffer, which stand in for the previous block when
// there is none. It must be taken before chaining overwrites that buffer.
uint32_t RawKeyChecksum(const EncDecWork& work) {
    BlockChecksum checksum(work.crc, 0);
    const uint64_t L = work.blockLength;
    for (uint64_t at = 0; at < L; at += kChunkBytes) {
        checksum.Add(work.keyBuffer.get() + at, ChunkAt(at, L));
    }
    return ~checksum.Value();
}

bool CheckBlockAt(EncDecWork& work, uint32_t& previousRaw) {
    uint64_t start = 0;
    uint32_t raw = 0;
    if (!WholeBlockAt(work, start) || !RawChecksumAt(work, start, raw)) return false;
    // A restored block is its scrambled block XOR the previous one, so its Raw is theirs
    // XORed. Without a table Update leaves the value as it is, and so does this.
    if (work.crc.HasTable()) {
        work.crcValue = UpdateFromRaw(work.crcValue, raw ^ previousRaw, work.blockLength);
    }
    // The next block was chained to this one's scrambled bytes, so their Raw is passed on, not the
    // XORed one.
    previousRaw = raw;
    return MoveBehind(work, start);
}

// The entry points every chained method shares (declared in Method3.h).

int TransformBlockForward(CEncDec&, EncDecWork& work) { return ScrambleBlockAt(work, true); }

int TransformBlockBack(CEncDec&, EncDecWork& work, int checkOnly) {
    RestoreStep step;
    step.checkOnly = checkOnly != 0;
    return RestoreBlockAt(work, step) ? 1 : 0;
}

// The two buffers swap roles on each call. With chainToggle 0 the chain is read from chainBuffer
// and the scrambled bytes are kept in keyBuffer; the toggle then becomes 1, so the next call reads
// its chain from keyBuffer.
void UnchainBlock(EncDecWork& work, uint8_t* block, uint64_t length) {
    uint8_t* keep = work.chainToggle ? work.chainBuffer.get() : work.keyBuffer.get();
    const uint8_t* chain = work.chainToggle ? work.keyBuffer.get() : work.chainBuffer.get();
    work.keyStreamHeld.held = false;
    KeepAndXor(block, keep, chain, length);
    work.crc.Update(work.crcValue, block, length);
    work.chainToggle = work.chainToggle ? 0 : 1;
}

}  // namespace varnok
