/*
 * Computes CRC-64/XZ over runs of bytes, through ISA-L when built with it and through a lookup
 * table otherwise, and counts the 512-byte units a range touches.
 */
#include "format/UnitChecksums.h"

#if defined(VARNOK_CRC_ISAL)
#include <isa-l/crc64.h>
#else
#include <array>
#endif

namespace varnok {

#if !defined(VARNOK_CRC_ISAL)
namespace {

constexpr uint64_t kPolynomial = 0xC96C5795D7870F42ull;

std::array<uint64_t, 256> MakeTable() {
    std::array<uint64_t, 256> table{};
    for (uint64_t i = 0; i < 256; ++i) {
        uint64_t r = i;
        for (int bit = 0; bit < 8; ++bit) r = (r & 1) ? (r >> 1) ^ kPolynomial : r >> 1;
        table[i] = r;
    }
    return table;
}

}  // namespace
#endif

uint64_t ContinueUnitChecksum(uint64_t value, const uint8_t* bytes, size_t count) {
#if defined(VARNOK_CRC_ISAL)
    return crc64_ecma_refl(value, bytes, count);
#else
    // Byte by byte where ISA-L is missing: the values are the same, only slower.
    static const std::array<uint64_t, 256> table = MakeTable();
    // Undoes the closing inversion of the previous call, so bytes split over several calls give
    // the value of one call; a value of 0 starts from all ones.
    uint64_t crc = ~value;
    for (size_t i = 0; i < count; ++i) crc = table[(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
#endif
}

uint64_t UnitChecksum(const uint8_t* bytes, size_t count) {
    return ContinueUnitChecksum(0, bytes, count);
}

uint64_t UnitCount(uint64_t offset, uint64_t length) {
    // An empty range at offset 0 would wrap around in the subtraction below. Offset 500 with
    // length 20 touches units 0 and 1, so the result is 2.
    if (length == 0) return 0;
    const uint64_t first = offset / kUnitBytes;
    const uint64_t last = (offset + length - 1) / kUnitBytes;
    return last - first + 1;
}

}  // namespace varnok
