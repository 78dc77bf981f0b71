#include "BlockXor.h"

#include <cstring>

#include "VectorClones.h"

namespace varnok {

namespace {

// 64 bytes as one value: one AVX-512 register, two AVX2 or four SSE2 registers. Written this
// way the loops stay one pass over the bytes; as plain byte loops the compiler would split the
// copy in KeepAndXor off into a memcpy of its own, reading the block twice. (The helpers are
// inlined, so the note on passing such values between functions does not apply.)
#pragma GCC diagnostic ignored "-Wpsabi"
typedef uint8_t Lane __attribute__((vector_size(64)));

inline Lane Load(const uint8_t* at) {
    Lane lane;
    std::memcpy(&lane, at, sizeof lane);
    return lane;
}

inline void Store(uint8_t* at, Lane lane) { std::memcpy(at, &lane, sizeof lane); }

}  // namespace

VARNOK_VECTOR_CLONES
void XorInto(uint8_t* target, const uint8_t* source, size_t count) {
    size_t i = 0;
    for (; i + sizeof(Lane) <= count; i += sizeof(Lane)) {
        Store(target + i, Load(target + i) ^ Load(source + i));
    }
    for (; i < count; ++i) target[i] ^= source[i];
}

VARNOK_VECTOR_CLONES
void KeepAndXor(uint8_t* block, uint8_t* keep, const uint8_t* chain, size_t count) {
    size_t i = 0;
    for (; i + sizeof(Lane) <= count; i += sizeof(Lane)) {
        const Lane scrambled = Load(block + i);
        Store(keep + i, scrambled);
        Store(block + i, scrambled ^ Load(chain + i));
    }
    for (; i < count; ++i) {
        keep[i] = block[i];
        block[i] ^= chain[i];
    }
}

VARNOK_VECTOR_CLONES
void UnchainInPlace(uint8_t* block, uint8_t* chain, size_t count) {
    size_t i = 0;
    for (; i + sizeof(Lane) <= count; i += sizeof(Lane)) {
        const Lane scrambled = Load(block + i);
        Store(block + i, scrambled ^ Load(chain + i));
        Store(chain + i, scrambled);
    }
    for (; i < count; ++i) {
        const uint8_t scrambled = block[i];
        block[i] = scrambled ^ chain[i];
        chain[i] = scrambled;
    }
}

}  // namespace varnok
