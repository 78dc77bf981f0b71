#include "format/BlockXor.h"

#include <cstring>

namespace varnok {

namespace {

// A lane is what one step of a loop moves: a whole register of the target (64-bit elements,
// as XOR does not care how the bytes are grouped), or a single byte for the portable build.
// Lanes live only inside the loop bodies; nothing passes them between functions.
typedef uint64_t Lane64 __attribute__((vector_size(64)));
typedef uint64_t Lane32 __attribute__((vector_size(32)));
typedef uint64_t Lane16 __attribute__((vector_size(16)));
typedef uint8_t LaneByte;

template <typename Lane>
VARNOK_FORCE_INLINE void XorIntoBody(uint8_t* target, const uint8_t* source, size_t count) {
    size_t i = 0;
    for (; i + sizeof(Lane) <= count; i += sizeof(Lane)) {
        Lane a, b;
        std::memcpy(&a, target + i, sizeof a);
        std::memcpy(&b, source + i, sizeof b);
        a ^= b;
        std::memcpy(target + i, &a, sizeof a);
    }
    for (; i < count; ++i) target[i] ^= source[i];
}

// Written as one pass over the bytes: as plain byte loops the compiler would split the copy
// into `keep` off into a memcpy of its own, reading the block twice.
template <typename Lane>
VARNOK_FORCE_INLINE void KeepAndXorBody(uint8_t* block, uint8_t* keep, const uint8_t* chain,
                                        size_t count) {
    size_t i = 0;
    for (; i + sizeof(Lane) <= count; i += sizeof(Lane)) {
        Lane scrambled, value;
        std::memcpy(&scrambled, block + i, sizeof scrambled);
        std::memcpy(&value, chain + i, sizeof value);
        std::memcpy(keep + i, &scrambled, sizeof scrambled);
        value ^= scrambled;
        std::memcpy(block + i, &value, sizeof value);
    }
    for (; i < count; ++i) {
        keep[i] = block[i];
        block[i] ^= chain[i];
    }
}

template <typename Lane>
VARNOK_FORCE_INLINE void UnchainInPlaceBody(uint8_t* block, uint8_t* chain, size_t count) {
    size_t i = 0;
    for (; i + sizeof(Lane) <= count; i += sizeof(Lane)) {
        Lane scrambled, value;
        std::memcpy(&scrambled, block + i, sizeof scrambled);
        std::memcpy(&value, chain + i, sizeof value);
        value ^= scrambled;
        std::memcpy(block + i, &value, sizeof value);
        std::memcpy(chain + i, &scrambled, sizeof scrambled);
    }
    for (; i < count; ++i) {
        const uint8_t scrambled = block[i];
        block[i] = scrambled ^ chain[i];
        chain[i] = scrambled;
    }
}

// The three loops of one target, each in a function compiled for that target.
#define VARNOK_BLOCK_XOR_LOOPS(TARGET_ATTRIBUTE, Suffix, Lane)                                    \
    TARGET_ATTRIBUTE void XorInto##Suffix(uint8_t* target, const uint8_t* source, size_t n) {     \
        XorIntoBody<Lane>(target, source, n);                                                     \
    }                                                                                             \
    TARGET_ATTRIBUTE void KeepAndXor##Suffix(uint8_t* block, uint8_t* keep, const uint8_t* chain, \
                                             size_t n) {                                          \
        KeepAndXorBody<Lane>(block, keep, chain, n);                                              \
    }                                                                                             \
    TARGET_ATTRIBUTE void UnchainInPlace##Suffix(uint8_t* block, uint8_t* chain, size_t n) {      \
        UnchainInPlaceBody<Lane>(block, chain, n);                                                \
    }

#if VARNOK_HAS_X86_TARGETS
VARNOK_BLOCK_XOR_LOOPS(VARNOK_TARGET_AVX512, Avx512, Lane64)
VARNOK_BLOCK_XOR_LOOPS(VARNOK_TARGET_AVX2, Avx2, Lane32)
VARNOK_BLOCK_XOR_LOOPS(, Sse2, Lane16)
#endif
VARNOK_BLOCK_XOR_LOOPS(, Portable, LaneByte)

#undef VARNOK_BLOCK_XOR_LOOPS

constexpr BlockXorLoops kAllLoops[] = {
#if VARNOK_HAS_X86_TARGETS
    {VectorTarget::Avx512, XorIntoAvx512, KeepAndXorAvx512, UnchainInPlaceAvx512},
    {VectorTarget::Avx2, XorIntoAvx2, KeepAndXorAvx2, UnchainInPlaceAvx2},
    {VectorTarget::Sse2, XorIntoSse2, KeepAndXorSse2, UnchainInPlaceSse2},
#endif
    {VectorTarget::Portable, XorIntoPortable, KeepAndXorPortable, UnchainInPlacePortable},
};

const BlockXorLoops& PickWidest() {
    for (const BlockXorLoops& loops : kAllLoops) {
        if (ProcessorRuns(loops.target)) return loops;
    }
    return kAllLoops[std::size(kAllLoops) - 1];
}

}  // namespace

std::span<const BlockXorLoops> AllBlockXorLoops() { return kAllLoops; }

const BlockXorLoops& ChosenBlockXorLoops() {
    static const BlockXorLoops& chosen = PickWidest();
    return chosen;
}

}  // namespace varnok
