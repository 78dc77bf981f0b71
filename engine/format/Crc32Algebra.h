// The checksum rule split into its two linear parts, so that a check can take the checksum of
// restored blocks from the scrambled blocks alone, without restoring them.
//
// The register update of the table rule is linear over GF(2) in the register and the bytes
// together. For a block M of L bytes, one CCrc32::Update from value V therefore leaves
//
//     Update(V, M) = ~(Shift(V, L) ^ Raw(M))
//
// where Raw(M) = ~Update(0, M) is what the register holds after M when it starts from zero, and
// Shift(V, L) is what it holds after L zero bytes when it starts from V. Raw is linear in the
// bytes: for blocks of one length, Raw(A ^ B) = Raw(A) ^ Raw(B). A chained block restores as
// P = C ^ C', so Raw(P) = Raw(C) ^ Raw(C'): the raw checksums of the scrambled blocks, each
// taken once, give the checksum of every restored block.
#pragma once

#include <cstdint>

namespace varnok {

// Shift(value, length): the register `value` after `length` zero bytes.
uint32_t ShiftRegister(uint32_t value, uint64_t length);

// Update(value, M) for a block M of `length` bytes whose Raw(M) is `raw`.
inline uint32_t UpdateFromRaw(uint32_t value, uint32_t raw, uint64_t length) {
    return ~(ShiftRegister(value, length) ^ raw);
}

}  // namespace varnok
