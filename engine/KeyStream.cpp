#include "KeyStream.h"

#include <vector>

namespace varnok {

uint8_t DefaultKeyByte(uint64_t position) {
    // A 32-bit integer mix of the position, so the default key has no visible period.
    uint32_t x = static_cast<uint32_t>(position) * 0x9E3779B1u;
    x ^= x >> 15;
    x *= 0x85EBCA77u;
    x ^= x >> 13;
    x *= 0xC2B2AE3Du;
    x ^= x >> 16;
    return static_cast<uint8_t>(x);
}

namespace {

void FillKeyStream(const std::u16string& password, int32_t method, uint8_t* key, uint64_t length) {
    if (password.empty()) {
        for (uint64_t j = 0; j < length; ++j) key[j] = DefaultKeyByte(j);
        return;
    }
    // The password's UTF-16LE bytes followed by the low byte of its terminating NUL.
    std::vector<uint8_t> cycle;
    cycle.reserve(2 * password.size() + 1);
    for (char16_t unit : password) {
        cycle.push_back(static_cast<uint8_t>(unit & 0xFF));
        cycle.push_back(static_cast<uint8_t>(unit >> 8));
    }
    cycle.push_back(0);
    const size_t cycleLength = cycle.size();
    // The earliest format's key is the bare cycle; every later one adds the position.
    const bool addPosition = method != kMethodEarliest;
    size_t at = 0;
    for (uint64_t j = 0; j < length; ++j) {
        key[j] = static_cast<uint8_t>(cycle[at] + (addPosition ? j : 0));
        if (++at == cycleLength) at = 0;
    }
}

}  // namespace

void InitKey(EncDecWork& work) {
    FillKeyStream(work.option->password, work.method, work.keyBuffer.get(), work.blockLength);
    work.crc.BuildTable();
    work.remaining = work.fileSize;
    work.inputHandle = work.outputHandle = nullptr;
    work.processedTotal = work.processedInPiece = 0;
    work.bufferFill = 0;
    work.tailFill = 0;
    work.crcValue = 0xFFFFFFFFu;
    work.chainToggle = 1;
    work.strideLeft = work.strideLength;
    work.kind = work.option->kind;
}

}  // namespace varnok
