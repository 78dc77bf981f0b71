// The block-level work of the chained methods, on the block at the output's position. Each
// block is read, folded into the checksum, combined with the chain value and written back in
// cache-sized chunks (BlockChunks.h). A block of more than one chunk is done in two halves at
// once, the first half on the calling thread through the first chunk of dataBuffer, the second
// on the work context's helper through the second chunk (HelperThread.h); a block fails when
// either half does. A block the file cannot hold whole fails before any of it is written, as a
// whole-block read would. On success the output's position is behind the block.
#pragma once

#include <cstdint>
#include <functional>

#include "work/JobRecords.h"

namespace varnok {

// Asked, right after a chunk is read and before anything made from it is written, whether the
// `count` bytes read at file offset `offset` are still the ones the job verified (an in-place
// job compares them with its recovery record). False stops the block. Empty: nothing to ask.
using ReadCheck = std::function<bool(uint64_t offset, const uint8_t* bytes, size_t count)>;

// Scrambles the block: crcValue takes the block as it was (unless `foldChecksum` is false,
// when the caller has it already), keyBuffer holds the chain value. With keepChain, keyBuffer
// ends up holding the scrambled block, the chain value for the next block; without it (the
// last block of a pass, after which the chain is never read) keyBuffer is only read.
bool ScrambleBlockAt(EncDecWork& work, bool keepChain, bool foldChecksum = true,
                     const ReadCheck& readCheck = {});

struct RestoreStep {
    bool checkOnly = false;    // restore in memory only; write nothing
    bool foldChecksum = true;  // fold the restored block into crcValue
    bool keepChain = true;     // keep the scrambled block as the next chain value
    ReadCheck readCheck;       // asked of every chunk before it is written
};

// Restores the block. The chain value stays in the buffer that holds it (the one chainToggle
// names, as for UnchainBlock) and takes each scrambled byte in place of the one it was used
// with: the values of keeping a copy in the other buffer, without streaming a second
// 10,240,000-byte buffer through memory for every block.
bool RestoreBlockAt(EncDecWork& work, const RestoreStep& step);

// Reads the block at file offset `start` through `file` and writes nothing to it: the checksum
// of each of its units (UnitChecksums.h; UnitCount(start, blockLength) of them, eight
// little-endian bytes each) into `units`, and its Raw checksum into `raw`. Two halves at once,
// as above.
bool SurveyBlock(EncDecWork& work, const FileHandle& file, uint64_t start, uint8_t* units,
                 uint32_t& raw);

// Raw (Crc32Algebra.h) of the key stream in keyBuffer: the raw checksum of the chain value
// before the first block.
uint32_t RawKeyChecksum(const EncDecWork& work);

// One block of a check: folds the block as it would be restored into crcValue, from the raw
// checksums of the scrambled blocks alone (Crc32Algebra.h). `previousRaw` holds Raw of the
// previous scrambled block, or RawKeyChecksum before the first. Nothing is restored and
// nothing but dataBuffer's first two chunks is written. With `units`, also the unit checksums
// of the block as SurveyBlock gives them, and their number in `unitCount`.
bool CheckBlockAt(EncDecWork& work, uint32_t& previousRaw, uint8_t* units = nullptr,
                  uint64_t* unitCount = nullptr);

// Scrambles the block at the output's position in place, chaining through keyBuffer.
int TransformBlockForward(CEncDec& engine, EncDecWork& work);

// Restores the block at the output's position (in memory only when checking), chaining through
// the buffer chainToggle names (see RestoreBlockAt), asking `readCheck` of every chunk read.
int TransformBlockBack(CEncDec& engine, EncDecWork& work, int checkOnly,
                       const ReadCheck& readCheck = {});

// Keeps the scrambled block in the free chain buffer, XORs the block with the previous chain
// value, adds it to the checksum and flips the chain. Used by the strided layouts, whose
// blocks are gathered in dataBuffer across pieces rather than read in place.
void UnchainBlock(EncDecWork& work, uint8_t* block, uint64_t length);

}  // namespace varnok
