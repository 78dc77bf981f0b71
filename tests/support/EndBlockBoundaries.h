// Files whose content size lies just under, at or just over a size where the end-block count N
// changes (a multiple of 1,024,000,000 bytes from two of them on). Scramble counts N from the
// content alone; restore and check count it from the scrambled file less its 32-byte record,
// so a round trip at these sizes shows whether the two counts agree.
#pragma once

#include <cstdint>
#include <string>

#include "TestFiles.h"

namespace varnok::test {

struct EndBlockCase {
    uint64_t contentSize;
    int endBlocks;  // N at that size
};

// Under by less than the record's 32 bytes, at, and over the first size with N = 2.
inline constexpr EndBlockCase kEndBlockBoundaries[] = {
    {2'047'999'993, 1}, {2'048'000'000, 2}, {2'048'000'007, 2}};

// A sparse file of the case's size whose first and last N + 1 blocks hold seeded random bytes
// (the blocks a scramble alters and one more on each side); everything between is a hole.
class BoundaryFile {
public:
    BoundaryFile(const std::string& path, const EndBlockCase& c, uint32_t seed);

    // The scrambled file: N blocks altered at each end, the blocks beside them as they were,
    // and a record that stores N.
    void ExpectScrambled(const std::string& scrambledPath) const;
    // The restored file: the original size and bytes.
    void ExpectOriginal(const std::string& restoredPath) const;

private:
    EndBlockCase case_;
    uint64_t window_;
    Bytes head_;
    Bytes tail_;
};

}  // namespace varnok::test
