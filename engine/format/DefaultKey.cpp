#include "format/DefaultKey.h"

namespace varnok {

namespace {

constexpr uint32_t kPositionFactor = 0x9E3779B1u;

// The 32-bit integer mix of position * kPositionFactor that makes a default key byte, so the
// default key has no visible period.
VARNOK_FORCE_INLINE uint32_t MixScaledPosition(uint32_t x) {
    x ^= x >> 15;
    x *= 0x85EBCA77u;
    x ^= x >> 13;
    x *= 0xC2B2AE3Du;
    x ^= x >> 16;
    return x;
}

// Byte by byte the default key would cost more than the job's own reads and writes; written
// as one loop over 32-bit values it runs on whole vector registers. The scaled position grows
// by the factor at each step, which saves one multiplication per byte.
VARNOK_FORCE_INLINE void FillBody(uint8_t* __restrict key, uint32_t length) {
    uint32_t scaled = 0;
    for (uint32_t j = 0; j < length; ++j, scaled += kPositionFactor) {
        key[j] = static_cast<uint8_t>(MixScaledPosition(scaled));
    }
}

#if VARNOK_HAS_X86_TARGETS
VARNOK_TARGET_AVX512 void FillAvx512(uint8_t* key, uint32_t length) { FillBody(key, length); }
VARNOK_TARGET_AVX2 void FillAvx2(uint8_t* key, uint32_t length) { FillBody(key, length); }
#endif
void FillPortable(uint8_t* key, uint32_t length) { FillBody(key, length); }

constexpr DefaultKeyFill kAllFills[] = {
#if VARNOK_HAS_X86_TARGETS
    {VectorTarget::Avx512, FillAvx512},
    {VectorTarget::Avx2, FillAvx2},
#endif
    {VectorTarget::Portable, FillPortable},
};

const DefaultKeyFill& PickWidest() {
    for (const DefaultKeyFill& fill : kAllFills) {
        if (ProcessorRuns(fill.target)) return fill;
    }
    return kAllFills[std::size(kAllFills) - 1];
}

}  // namespace

uint8_t DefaultKeyByte(uint64_t position) {
    return static_cast<uint8_t>(
        MixScaledPosition(static_cast<uint32_t>(position) * kPositionFactor));
}

std::span<const DefaultKeyFill> AllDefaultKeyFills() { return kAllFills; }

void FillDefaultKey(uint8_t* key, uint32_t length) {
    static const DefaultKeyFill& chosen = PickWidest();
    chosen.fill(key, length);
}

}  // namespace varnok
