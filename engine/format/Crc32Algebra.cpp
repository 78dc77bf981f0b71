#include "format/Crc32Algebra.h"

#include <zlib.h>

namespace varnok {

uint32_t ShiftRegister(uint32_t value, uint64_t length) {
    // zlib's combination of two CRC-32 values is the first register shifted over the second
    // sequence's length, XORed with the second value; with a second value of 0 it is the shift
    // alone (in a few multiplications modulo the polynomial, whatever the length).
    return static_cast<uint32_t>(crc32_combine64(value, 0, static_cast<z_off64_t>(length)));
}

}  // namespace varnok
