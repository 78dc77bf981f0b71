#include "format/Crc32.h"

#if defined(VARNOK_CRC_ISAL)
#include <isa-l/crc.h>
#else
#include <zlib.h>

#include <climits>
#endif

namespace varnok {

namespace {

// The common CRC-32 of the library, continued from `crc`: it complements on entry and on exit,
// so crc32(~value, bytes) is exactly one Update of the table rule. The library folds many
// bytes per step (carry-less multiplication where the processor has it) instead of one.
uint32_t LibraryCrc32(uint32_t crc, const uint8_t* bytes, size_t count) {
    if (count == 0) return crc;  // zlib reads a null buffer as "give the start value"
#if defined(VARNOK_CRC_ISAL)
    return crc32_gzip_refl(crc, bytes, count);
#else
    while (count > 0) {
        const uInt step = count > UINT_MAX ? UINT_MAX : static_cast<uInt>(count);
        crc = static_cast<uint32_t>(crc32(crc, bytes, step));
        bytes += step;
        count -= step;
    }
    return crc;
#endif
}

}  // namespace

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
    value = LibraryCrc32(~value, bytes, count);
    return 1;
}

}  // namespace varnok
