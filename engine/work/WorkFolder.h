// The folder every step of a job works in.
#pragma once

#include "work/JobRecords.h"

namespace varnok {

// Opens the folder of workPath for the whole job (work.folder): every later step finds the
// work file, its pieces, its recovery record and its new name in that folder. Returns 1, or 0
// with the refusal in resultText: a path too long for its field, or a folder that cannot be
// opened, with the system's reason (also in engine.ioError).
int OpenWorkFolder(CEncDec& engine, EncDecWork& work);

}  // namespace varnok
