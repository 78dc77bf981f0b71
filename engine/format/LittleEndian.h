// Integers stored as little-endian bytes, the order of every number in the files this program
// writes beside or into a work file (the recovery record, the unit checksums).
#pragma once

#include <cstddef>
#include <cstdint>

namespace varnok {

// Writes the low `width` bytes of `value` to `out`, lowest first.
inline void StoreLittleEndian(uint8_t* out, uint64_t value, size_t width = 8) {
    for (size_t i = 0; i < width; ++i) out[i] = static_cast<uint8_t>(value >> (8 * i));
}

// Reads `width` bytes stored lowest first.
inline uint64_t LoadLittleEndian(const uint8_t* bytes, size_t width = 8) {
    uint64_t value = 0;
    for (size_t i = width; i > 0; --i) value = value << 8 | bytes[i - 1];
    return value;
}

}  // namespace varnok
