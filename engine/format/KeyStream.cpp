#include "format/KeyStream.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "format/BlockTransforms.h"
#include "format/DefaultKey.h"
#include "platform/SecretMemory.h"

namespace varnok {

namespace {

// Repeats the first `period` bytes of key up to `length`, doubling the copied stretch each
// time: every copy starts at a multiple of the period, so it continues the sequence exactly.
void RepeatPeriod(uint8_t* key, uint64_t period, uint64_t length) {
    for (uint64_t filled = period; filled < length;) {
        const uint64_t step = std::min(filled, length - filled);
        std::memcpy(key + filled, key, step);
        filled += step;
    }
}

void FillKeyStream(const std::u16string& password, int32_t method, uint8_t* key, uint64_t length) {
    if (password.empty()) {
        FillDefaultKey(key, static_cast<uint32_t>(length));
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
    // The earliest format's key is the bare cycle; every later one adds the position modulo
    // 256, so the key repeats after 256 cycles (the cycle's length is odd).
    const bool addPosition = method != kMethodEarliest;
    const uint64_t period =
        std::min<uint64_t>(addPosition ? 256 * cycleLength : cycleLength, length);
    size_t at = 0;
    for (uint64_t j = 0; j < period; ++j) {
        key[j] = static_cast<uint8_t>(cycle[at] + (addPosition ? j : 0));
        if (++at == cycleLength) at = 0;
    }
    RepeatPeriod(key, period, length);
    platform::WipeBytes(cycle.data(), cycle.size());  // the password's bytes
}

}  // namespace

void BuildKeyStream(EncDecWork& work) {
    const std::u16string& password = work.option->password;
    if (!work.keyStreamHeld.Names(password, work.method, work.blockLength)) {
        FillKeyStream(password, work.method, work.keyBuffer.get(), work.blockLength);
        work.keyStreamHeld.Hold(password, work.method, work.blockLength);
    }
}

void InitKey(EncDecWork& work) {
    const bool rawOnly = work.kind == kCheck && work.method == kMethod3 &&
                         work.rawKeyTag.Names(work.option->password, work.method, work.blockLength);
    if (!rawOnly) BuildKeyStream(work);
    work.crc.BuildTable();
    work.remaining = work.fileSize;
    work.inputHandle = work.outputHandle = nullptr;
    work.processedTotal = work.processedInPiece = 0;
    work.bufferFill = 0;
    work.tailFill = 0;
    work.crcValue = 0xFFFFFFFFu;
    work.chainToggle = 1;
    work.strideLeft = work.strideLength;
}

uint32_t KeyStreamRaw(EncDecWork& work) {
    const std::u16string& password = work.option->password;
    if (!work.rawKeyTag.Names(password, work.method, work.blockLength)) {
        work.rawKey = RawKeyChecksum(work);
        work.rawKeyTag.Hold(password, work.method, work.blockLength);
    }
    return work.rawKey;
}

}  // namespace varnok
