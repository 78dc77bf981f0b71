// The default key stream, used when the password is empty: byte j is the low byte of a fixed
// 32-bit mix of j. Files scrambled with an empty password depend on these values: they never
// change.
#pragma once

#include <cstdint>
#include <span>

#include "format/VectorTargets.h"

namespace varnok {

// Byte j of the default key stream, position by position.
uint8_t DefaultKeyByte(uint64_t position);

// The loop that fills key[0 .. length) with the default key stream, built for one target.
struct DefaultKeyFill {
    VectorTarget target;
    void (*fill)(uint8_t* key, uint32_t length);
};

// Every build of the fill loop in this program, widest target first.
std::span<const DefaultKeyFill> AllDefaultKeyFills();

// Fills with the widest build this processor runs.
void FillDefaultKey(uint8_t* key, uint32_t length);

}  // namespace varnok
