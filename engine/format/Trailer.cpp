/*
 * Builds the end record of method 3 and compares a record with what a pass found, settling whether
 * it is readable before looking for a mismatch.
 */
#include "format/Trailer.h"

#include <cstring>
#include <string>

#include "format/TailStamp.h"
#include "platform/Text.h"

namespace varnok {

int32_t EndBlocksFor(uint64_t contentSize) {
    const uint64_t n = contentSize / (100 * kMethod3BlockLength);
    // Whole division: content of 99 blocks gives 0, raised to 1; 299 blocks give 2; 30000 give
    // 300, cut to 255.
    return static_cast<int32_t>(n < 1 ? 1 : n > 255 ? 255 : n);
}

void BuildTrailer(uint32_t crcValue, int32_t endBlocks, uint8_t record[kTrailerSize]) {
    std::memset(record, 0, kTrailerSize);
    // Relies on the range EndBlocksFor keeps: 256 would be stored as 0, which VerifyTrailerBytes
    // reports as not readable.
    record[8] = static_cast<uint8_t>(endBlocks & 0xFF);
    const std::string stamp = Hex8(crcValue) + static_cast<char>(kStampMarker) +
                              StampDigit(NewFileMethod()) + kStampVersion;
    std::memcpy(record + 16, stamp.data(), 16);
}

bool TrailerIsReadable(const uint8_t record[kTrailerSize]) {
    return record[24] == kStampMarker && record[0] == 0;
}

int VerifyTrailerBytes(const uint8_t record[kTrailerSize], uint32_t crcValue, int32_t endBlocks,
                       Method method) {
    if (!TrailerIsReadable(record)) return -1;
    if (record[8] == 0) return -1;
    if (record[8] != static_cast<uint32_t>(endBlocks)) return 0;
    if (std::memcmp(record + 16, Hex8(crcValue).data(), 8) != 0) return 0;
    return record[25] == StampDigit(method) ? 1 : 0;
}

}  // namespace varnok
