// The 32-byte record at the end of every method-3 file:
//
//   offset  0     1 byte   extension flag, always 0 (a non-zero flag is not readable)
//   offset  1     7 bytes  zero
//   offset  8     1 byte   N, the blocks altered at each end (1 to 255)
//   offset  9     7 bytes  zero
//   offset 16    16 bytes  "%08X" checksum, 'L', method digit '3', version "000009"
//
// Its last 16 bytes are the tail stamp that methods 0 to 2 end with as well.
#pragma once

#include <cstdint>

#include "format/Methods.h"

namespace varnok {

// N for content of the given size: one hundredth of it in whole blocks of method 3, at
// least 1 and at most 255 (the record stores N in one byte, so larger files are scrambled with
// 255 blocks at each end and stay restorable).
int32_t EndBlocksFor(uint64_t contentSize);

// The record for a checksum and N.
void BuildTrailer(uint32_t crcValue, int32_t endBlocks, uint8_t record[kTrailerSize]);

// Whether the record can be read at all: its marker in place and its extension flag 0.
bool TrailerIsReadable(const uint8_t record[kTrailerSize]);

// Compares a record with the checksum, N and method a check pass found: 1 when it matches, 0
// when the count, the checksum or the method differ, -1 when the record is not readable.
int VerifyTrailerBytes(const uint8_t record[kTrailerSize], uint32_t crcValue, int32_t endBlocks,
                       Method method);

}  // namespace varnok
