// The first step of every pass: the work file must exist and be a file, is measured, its
// pieces are found, and for a restore or check its last 16 bytes tell how it was scrambled.
#pragma once

#include "format/TailStamp.h"
#include "work/JobRecords.h"

namespace varnok {

// Validates the work file and prepares the pass: fileSize, the copied output flags, the pieces,
// the method and outputPath. Returns 1, or 0 with the refusal in resultText; nothing has been
// opened for writing either way.
int PrepareJob(CEncDec& engine, EncDecWork& work);

// Reads the work file's size; refuses a file too small to scramble in a scramble pass.
int ReadFileInfo(CEncDec& engine, EncDecWork& work);

// The method named by the last 16 bytes of the file (of the set, across its last two pieces),
// read in the job's folder: -1 to 3, kDetectNewerVersion, kDetectUnreadable or kDetectForeign.
// A file that could not be opened (three attempts, 100 ms apart, as every open of a work file)
// leaves the system error code in `openError` (0 otherwise): a file held by another job is
// reported as such, not as a file that is not scrambled.
int DetectMethod(EncDecWork& work, int* openError = nullptr);

}  // namespace varnok
