#include "format/TailStamp.h"

#include <cstring>
#include <string>

#include "platform/Text.h"

namespace varnok {

bool TailStampMatches(const uint8_t stamp[kTailStampSize], uint32_t crcValue, int32_t method) {
    const std::string digits = Hex8(crcValue);
    if (std::memcmp(stamp, digits.data(), 8) != 0) return false;
    if (stamp[8] != 'L') return false;
    if (stamp[9] < '0' || stamp[9] > '9') return false;
    return stamp[9] - '0' == method;
}

bool EarliestStampMatches(const uint8_t stamp[kTailStampSize], uint32_t crcValue) {
    const std::string digits = Hex8(crcValue);
    for (size_t i = 0; i < 8; ++i) {
        if (stamp[2 * i] != static_cast<uint8_t>(digits[i])) return false;
    }
    return true;
}

}  // namespace varnok
