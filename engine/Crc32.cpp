/*
 * Computes the reflected CRC-32 bytewise from a 256-entry table; until that is built, Update
 * changes nothing.
 */
#include "Crc32.h"

namespace varnok {

void CCrc32::BuildTable() {
    table.reset(new uint32_t[256]);
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t r = i;
        for (int bit = 0; bit < 8; ++bit) r = (r & 1) ? (r >> 1) ^ 0xEDB88320u : r >> 1;
        table[i] = r;
    }
}

int CCrc32::Update(uint32_t& value, const uint8_t* bytes, size_t count) const {
    if (!table) return 0;
    uint32_t v = value;
    for (size_t i = 0; i < count; ++i) v = (v >> 8) ^ table[(v ^ bytes[i]) & 0xFF];
    // Complemented on every call, so splitting a buffer over two calls gives a different value.
    value = ~v;
    return 1;
}

}  // namespace varnok
