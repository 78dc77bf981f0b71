// The bytes an in-place job rewrites are watched in units of 512 bytes placed on the file's own
// 512-byte boundaries (a region that starts or ends between two boundaries has a shorter first
// or last unit). No storage device writes less than 512 bytes at once, so after any
// interruption every unit holds either what it held before the job or what the job wrote, and
// the checksum of its earlier bytes in the recovery record tells which (RecoveryWalk.h).
//
// The checksum is CRC-64/XZ (reflected polynomial 0xC96C5795D7870F42, all ones in and out):
// 64 bits, so that neither a damaged unit nor a wrong key stream passes for a right one.
#pragma once

#include <cstddef>
#include <cstdint>

namespace varnok {

inline constexpr uint64_t kUnitBytes = 512;

// CRC-64/XZ of the bytes; Continue folds more bytes into a value a previous call returned.
uint64_t UnitChecksum(const uint8_t* bytes, size_t count);
uint64_t ContinueUnitChecksum(uint64_t value, const uint8_t* bytes, size_t count);

// The number of units of the bytes [offset, offset + length).
uint64_t UnitCount(uint64_t offset, uint64_t length);

// The end (relative to the region's start) of the unit that begins at `at` in a region that
// starts at file offset `start` and is `length` bytes long.
inline uint64_t UnitEnd(uint64_t start, uint64_t length, uint64_t at) {
    const uint64_t boundary = (start + at) / kUnitBytes * kUnitBytes + kUnitBytes - start;
    return boundary < length ? boundary : length;
}

}  // namespace varnok
