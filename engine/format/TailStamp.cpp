/*
 * Tells the two tail stamp layouts apart and compares a stamp with a recomputed checksum.
 * ClassifyStamp looks only at the form of the bytes, not at which checksum they spell; the two
 * matching functions compare the digits for a layout the caller already knows.
 */
#include "format/TailStamp.h"

#include <cstring>
#include <string>

#include "platform/Text.h"

namespace varnok {

namespace {

bool IsHexDigit(uint8_t c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }
bool IsDecimalDigit(uint8_t c) { return c >= '0' && c <= '9'; }

}  // namespace

bool TailStampMatches(const uint8_t stamp[kTailStampSize], uint32_t crcValue, Method method) {
    const std::string digits = Hex8(crcValue);
    if (std::memcmp(stamp, digits.data(), 8) != 0) return false;
    if (stamp[8] != kStampMarker) return false;
    // Limits the byte to a decimal digit first, so a method whose StampDigit is anything else
    // cannot match.
    if (stamp[9] < '0' || stamp[9] > '9') return false;
    return stamp[9] == StampDigit(method);
}

bool EarliestStampMatches(const uint8_t stamp[kTailStampSize], uint32_t crcValue) {
    const std::string digits = Hex8(crcValue);
    for (size_t i = 0; i < 8; ++i) {
        if (stamp[2 * i] != static_cast<uint8_t>(digits[i])) return false;
    }
    return true;
}

int ClassifyStamp(const uint8_t stamp[kTailStampSize]) {
    int zeros = 0;
    // Counts zero bytes at the odd offsets: eight mean the wide layout, none the ASCII one, and a
    // mix, such as 3, is foreign.
    for (size_t i = 1; i < kTailStampSize; i += 2) zeros += stamp[i] == 0;
    if (zeros == 8) {
        for (size_t i = 0; i < kTailStampSize; i += 2) {
            if (!IsHexDigit(stamp[i])) return kDetectForeign;
        }
        return static_cast<int>(Method::Earliest);
    }
    if (zeros != 0) return kDetectForeign;
    for (int i = 0; i < 8; ++i) {
        if (!IsHexDigit(stamp[i])) return kDetectForeign;
    }
    if (stamp[8] != kStampMarker) return kDetectForeign;
    for (size_t i = 9; i < kTailStampSize; ++i) {
        if (!IsDecimalDigit(stamp[i])) return kDetectForeign;
    }
    int version = 0;
    // Six digits reach at most 999999, so the int cannot overflow; "000010" gives 10 and is
    // reported as newer whatever its method digit says.
    for (size_t i = 10; i < kTailStampSize; ++i) version = version * 10 + (stamp[i] - '0');
    if (version > kNewestStampVersion) return kDetectNewerVersion;
    const int method = stamp[9] - '0';
    return IsKnownMethod(method) ? method : kDetectForeign;
}

}  // namespace varnok
