// The byte-wise XOR of the chained methods, over whole vector registers.
#pragma once

#include <cstddef>
#include <cstdint>

namespace varnok {

// target[i] ^= source[i]. The two ranges must not overlap.
void XorInto(uint8_t* target, const uint8_t* source, size_t count);

// The restore step of a chained block: keep[i] = block[i] (the scrambled bytes, the chain value
// for the next block), then block[i] ^= chain[i]. The three ranges must not overlap.
void KeepAndXor(uint8_t* block, uint8_t* keep, const uint8_t* chain, size_t count);

// The same step with the chain value kept in place: block[i] ^= chain[i] while chain[i] takes
// the scrambled byte block[i] had. The two ranges must not overlap.
void UnchainInPlace(uint8_t* block, uint8_t* chain, size_t count);

}  // namespace varnok
