// The 16-byte stamp at the end of the older layouts, compared with the checksum a pass
// recomputed:
//
//   methods 0 to 2   "%08X" checksum, 'L', method digit, six-digit version (ASCII)
//   method -1        "%08X" checksum as eight UTF-16LE characters (each digit, then a zero)
//
// Digits are compared exactly: a stamp in lower case never matches.
#pragma once

#include <cstdint>

#include "format/Methods.h"

namespace varnok {

// The marker after the checksum digits, and the version every stamp this release writes
// carries; stamps of a later version are refused as written by a newer release.
inline constexpr uint8_t kStampMarker = 'L';
inline constexpr char kStampVersion[] = "000009";
inline constexpr int kNewestStampVersion = 9;

// What ClassifyStamp reports besides a method number.
inline constexpr int kDetectNewerVersion = 9;
inline constexpr int kDetectUnreadable = -2;
inline constexpr int kDetectForeign = -3;

// The method a stamp names: -1 to 3, kDetectNewerVersion or kDetectForeign.
int ClassifyStamp(const uint8_t stamp[kTailStampSize]);

// Whether a stamp of methods 0 to 2 carries this checksum and method digit (the version is
// not compared; detection has already refused newer ones).
bool TailStampMatches(const uint8_t stamp[kTailStampSize], uint32_t crcValue, Method method);

// Whether an earliest-format stamp carries this checksum.
bool EarliestStampMatches(const uint8_t stamp[kTailStampSize], uint32_t crcValue);

}  // namespace varnok
