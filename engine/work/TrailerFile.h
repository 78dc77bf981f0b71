// The method-3 trailer (format/Trailer.h) read and written through the work context's files.
#pragma once

#include "work/JobRecords.h"

namespace varnok {

// Appends the record for crcValue and endBlocks at the end of the output. Returns 32, or -2
// when the record could not be written whole.
int WriteTrailer(EncDecWork& work);

// The number of bytes behind the content (32), -2 when the file holds fewer than 32 bytes,
// -1 when no readable record is there.
int ProbeTrailer(EncDecWork& work);

// Compares the record with the state a check pass left (VerifyTrailerBytes); -2 when it
// cannot be read.
int VerifyTrailer(EncDecWork& work);

// N recomputed from the size of the file behind inputHandle, less its record; -2 when the size
// or the record cannot be read (never a count made from a failure).
int CountEndBlocks(EncDecWork& work);

}  // namespace varnok
