// The trailer readers (ProbeTrailer, VerifyTrailer, CountEndBlocks) on a file of fuzzed bytes.
// The first six bytes give the state a check pass would compare the record with: the checksum,
// the end-block count and the method; the rest is the file, held in memory.
#include <cstdint>

#include "FuzzInput.h"
#include "format/Trailer.h"
#include "work/JobRecords.h"
#include "work/TrailerFile.h"

using namespace varnok;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static EncDecWork* work = new EncDecWork();  // its buffers are never touched here
    fuzz::FuzzInput input(data, size);
    work->Clear();
    work->crcValue = input.Word();
    work->endBlocks = input.Byte();
    work->method = static_cast<Method>(static_cast<int8_t>(input.Byte()));
    const int fd = fuzz::MemoryFile(input.rest(), input.restSize());
    if (fd < 0) return 0;
    FileHandle file = FileHandle::Adopt(fd);
    work->inputHandle = &file;

    const int probe = ProbeTrailer(*work);
    fuzz::Require(probe == -2 || probe == -1 || probe == kTrailerSize);
    fuzz::Require((probe == -2) == (input.restSize() < kTrailerSize));
    const int verify = VerifyTrailer(*work);
    fuzz::Require(verify >= -2 && verify <= 1);
    if (verify == 1) fuzz::Require(probe == kTrailerSize && work->endBlocks >= 1);
    // The count comes from a readable record only; a failure is passed on, never a size.
    const int32_t n = CountEndBlocks(*work);
    fuzz::Require(probe == kTrailerSize ? n >= 1 && n <= 255 : n == probe);
    work->inputHandle = nullptr;
    return 0;
}
