/*
 * Makes a sparse file with random ends, then compares those ends with copies kept in memory, once
 * after the scramble and once after the restore. The constructor must run before the job, since
 * both checks compare against the bytes it drew.
 */
#include "EndBlockBoundaries.h"

#include <gtest/gtest.h>

namespace varnok::test {

namespace {

constexpr uint64_t kBlock = 10'240'000;

bool SameBlock(const Bytes& a, const Bytes& b, uint64_t block) {
    const auto from = static_cast<std::ptrdiff_t>(block * kBlock);
    const auto to = static_cast<std::ptrdiff_t>((block + 1) * kBlock);
    return std::equal(a.begin() + from, a.begin() + to, b.begin() + from);
}

}  // namespace

// The members are initialised in the order they are declared, so window_ is ready when head_ and
// tail_ are drawn. For N = 2 it is 3 * 10,240,000 = 30,720,000 bytes.
BoundaryFile::BoundaryFile(const std::string& path, const EndBlockCase& c, uint32_t seed)
    : case_(c),
      window_((static_cast<uint64_t>(c.endBlocks) + 1) * kBlock),
      head_(RandomBytes(window_, seed)),
      tail_(RandomBytes(window_, seed + 1)) {
    MakeSparseFile(path, c.contentSize, head_, tail_);
}

void BoundaryFile::ExpectScrambled(const std::string& scrambledPath) const {
    const uint64_t size = case_.contentSize;
    ASSERT_EQ(FileSize(scrambledPath), size + 32);
    EXPECT_EQ(ReadAt(scrambledPath, size + 8, 1), Bytes(1, static_cast<uint8_t>(case_.endBlocks)))
        << "the record's N";
    const Bytes head = ReadAt(scrambledPath, 0, window_);
    // Counted back from the end of the content, not of the file, because the 32-byte record
    // follows the content.
    const Bytes tail = ReadAt(scrambledPath, size - window_, window_);
    const auto n = static_cast<uint64_t>(case_.endBlocks);
    for (uint64_t block = 0; block <= n; ++block) {
        // Head blocks 0 to N-1 are altered, block N is not; at the tail it is the other way
        // round: block 0 of the window is the one before the last N.
        EXPECT_EQ(SameBlock(head, head_, block), block == n) << "head block " << block;
        EXPECT_EQ(SameBlock(tail, tail_, block), block == 0) << "tail block " << block;
    }
}

void BoundaryFile::ExpectOriginal(const std::string& restoredPath) const {
    const uint64_t size = case_.contentSize;
    ASSERT_EQ(FileSize(restoredPath), size);
    EXPECT_TRUE(ReadAt(restoredPath, 0, window_) == head_);
    EXPECT_TRUE(ReadAt(restoredPath, size - window_, window_) == tail_);
    // size / 2 is about 1,024,000,000, far beyond either window, so this reads from the hole.
    EXPECT_EQ(ReadAt(restoredPath, size / 2, 4096), Bytes(4096, 0)) << "the middle";
}

}  // namespace varnok::test
