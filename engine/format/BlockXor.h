// The byte-wise XOR of the chained methods, built once per vector target (VectorTargets.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "format/VectorTargets.h"

namespace varnok {

// The three loops, all built for one target.
struct BlockXorLoops {
    VectorTarget target;
    // target[i] ^= source[i]. The two ranges must not overlap.
    void (*xorInto)(uint8_t* target, const uint8_t* source, size_t count);
    // The restore step of a chained block: keep[i] = block[i] (the scrambled bytes, the chain
    // value for the next block), then block[i] ^= chain[i]. The three ranges must not overlap.
    void (*keepAndXor)(uint8_t* block, uint8_t* keep, const uint8_t* chain, size_t count);
    // The same step with the chain value kept in place: block[i] ^= chain[i] while chain[i]
    // takes the scrambled byte block[i] had. The two ranges must not overlap.
    void (*unchainInPlace)(uint8_t* block, uint8_t* chain, size_t count);
};

// Every build of the loops in this program, widest target first.
std::span<const BlockXorLoops> AllBlockXorLoops();

// The widest build this processor runs, chosen at first use.
const BlockXorLoops& ChosenBlockXorLoops();

inline void XorInto(uint8_t* target, const uint8_t* source, size_t count) {
    ChosenBlockXorLoops().xorInto(target, source, count);
}

inline void KeepAndXor(uint8_t* block, uint8_t* keep, const uint8_t* chain, size_t count) {
    ChosenBlockXorLoops().keepAndXor(block, keep, chain, count);
}

inline void UnchainInPlace(uint8_t* block, uint8_t* chain, size_t count) {
    ChosenBlockXorLoops().unchainInPlace(block, chain, count);
}

}  // namespace varnok
