// The offsets of the 2N blocks a job on the current format transforms in content of
// `contentSize` bytes: N at the head, then N at the tail, as the benchmarks' bare file work
// visits them.
#pragma once

#include <cstdint>
#include <vector>

#include "format/Trailer.h"

namespace varnok::bench {

inline std::vector<uint64_t> EndBlockOffsets(uint64_t contentSize) {
    const uint64_t block = kMethod3BlockLength;
    const uint64_t n = static_cast<uint64_t>(EndBlocksFor(contentSize));
    std::vector<uint64_t> offsets;
    for (uint64_t k = 0; k < n; ++k) offsets.push_back(k * block);
    for (uint64_t k = 0; k < n; ++k) offsets.push_back(contentSize - n * block + k * block);
    return offsets;
}

}  // namespace varnok::bench
