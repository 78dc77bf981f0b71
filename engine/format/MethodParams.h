// The block geometry of each method: how long a scrambled block is and, for the strided
// layouts, how many blocks make one stride (the first block of every stride is scrambled).
#pragma once

#include <cstdint>

#include "job/JobRecords.h"

namespace varnok {

struct MethodParams {
    uint64_t blockLength;
    uint64_t blocksPerStride;
    uint64_t StrideLength() const { return blockLength * blocksPerStride; }
};

constexpr MethodParams ParamsFor(int32_t method) {
    switch (method) {
        case kMethodEarliest: return {1'024, 10'000};
        case kMethod0: return {10'240, 1'000};
        case kMethod1: return {204'800, 50};
        default: return {10'240'000, 2};
    }
}

inline constexpr uint64_t kMethod3BlockLength = ParamsFor(kMethod3).blockLength;

// Every block fits the work buffers.
static_assert(ParamsFor(kMethodEarliest).blockLength <= kBufferSize &&
              ParamsFor(kMethod0).blockLength <= kBufferSize &&
              ParamsFor(kMethod1).blockLength <= kBufferSize && kMethod3BlockLength <= kBufferSize);

}  // namespace varnok
