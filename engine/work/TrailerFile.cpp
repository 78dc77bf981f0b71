#include "work/TrailerFile.h"

#include "format/Trailer.h"
#include "platform/FileService.h"

namespace varnok {

using namespace platform;

namespace {

// Reads the last 32 bytes through inputHandle; false when fewer could be read.
bool ReadRecord(EncDecWork& work, uint8_t record[kTrailerSize]) {
    if (!work.inputHandle || !work.files->Seek(*work.inputHandle, -kTrailerSize, Origin::End))
        return false;
    return work.files->Read(*work.inputHandle, record, kTrailerSize) == kTrailerSize;
}

}  // namespace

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
    return TrailerIsReadable(record) ? kTrailerSize : -1;
}

int VerifyTrailer(EncDecWork& work) {
    uint8_t record[kTrailerSize];
    if (!ReadRecord(work, record)) return -2;
    return VerifyTrailerBytes(record, work.crcValue, work.endBlocks, work.method);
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
