#include "format/Trailer.h"

#include <cstring>

#include "platform/FileService.h"
#include "platform/Text.h"

namespace varnok {

using namespace platform;

namespace {

constexpr uint8_t kMarker = 'L';
constexpr char kVersion[] = "000009";

// Reads the last 32 bytes through inputHandle; false when fewer could be read.
bool ReadRecord(EncDecWork& work, uint8_t record[kTrailerSize]) {
    if (!work.inputHandle || !work.files->Seek(*work.inputHandle, -kTrailerSize, Origin::End))
        return false;
    return work.files->Read(*work.inputHandle, record, kTrailerSize) == kTrailerSize;
}

}  // namespace

int32_t EndBlocksFor(uint64_t contentSize) {
    const uint64_t n = contentSize / (100 * kMethod3BlockLength);
    return static_cast<int32_t>(n < 1 ? 1 : n > 255 ? 255 : n);
}

void BuildTrailer(uint32_t crcValue, int32_t endBlocks, uint8_t record[kTrailerSize]) {
    std::memset(record, 0, kTrailerSize);
    record[8] = static_cast<uint8_t>(endBlocks & 0xFF);
    const std::string stamp = Hex8(crcValue) + "L3" + kVersion;
    std::memcpy(record + 16, stamp.data(), 16);
}

int WriteTrailer(EncDecWork& work) {
    uint8_t record[kTrailerSize];
    BuildTrailer(work.crcValue, work.endBlocks, record);
    if (!work.outputHandle || !work.files->Seek(*work.outputHandle, 0, Origin::End) ||
        work.files->Write(*work.outputHandle, record, kTrailerSize) != kTrailerSize) {
        return -2;
    }
    return kTrailerSize;
}

int ProbeTrailer(EncDecWork& work) {
    uint8_t record[kTrailerSize];
    if (!ReadRecord(work, record)) return -2;
    if (record[24] != kMarker) return -1;
    return record[0] == 0 ? kTrailerSize : -1;
}

int VerifyTrailer(EncDecWork& work) {
    uint8_t record[kTrailerSize];
    if (!ReadRecord(work, record)) return -2;
    return VerifyTrailerBytes(record, work.crcValue, work.endBlocks, work.method);
}

int VerifyTrailerBytes(const uint8_t record[kTrailerSize], uint32_t crcValue, int32_t endBlocks,
                       int32_t method) {
    if (record[24] != kMarker) return -1;
    if (record[0] != 0) return -1;
    if (record[8] == 0) return -1;
    if (record[8] != static_cast<uint32_t>(endBlocks)) return 0;
    if (std::memcmp(record + 16, Hex8(crcValue).data(), 8) != 0) return 0;
    const int digit = record[25] >= '0' && record[25] <= '9' ? record[25] - '0' : 0;
    return digit == method ? 1 : 0;
}

int CountEndBlocks(EncDecWork& work) {
    uint64_t size = 0;
    if (!work.inputHandle || !work.files->GetSize(*work.inputHandle, size)) return -2;
    // A record that cannot be read gives no length to take off: a failure, never a size.
    const int trailer = ProbeTrailer(work);
    if (trailer <= 0) return trailer;
    if (size < static_cast<uint64_t>(trailer)) return -2;
    return EndBlocksFor(size - static_cast<uint64_t>(trailer));
}

}  // namespace varnok
