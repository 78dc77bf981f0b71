// Restore and check of the layouts older releases wrote: the strided layouts of methods 0, 1
// and the earliest format (-1), and the two-block layout of method 2. They are never written.
//
// checkOnly 0 restores, 1 only checks (nothing is written). Each returns 1 on success and 0
// on a short read or write or a stamp that does not match the recomputed checksum.
#pragma once

#include "work/JobRecords.h"

namespace varnok {

// Methods 0 and 1, called once per piece in piece order (a whole file is one piece). Returns
// 1 for a piece whose stamp lies in a later piece, or when the completed stamp matches.
// StridedRestore.cpp.
int RestoreMethods01(CEncDec& engine, EncDecWork& work, int checkOnly);

// The earliest format: as RestoreMethods01, with the stamp as eight UTF-16 digits; a short
// read of the content is also shown to the user through the progress sink.
// StridedRestore.cpp.
int RestoreEarliest(CEncDec& engine, EncDecWork& work, int checkOnly);

// Method 2, always one whole file. Method2Restore.cpp.
int RestoreMethod2(CEncDec& engine, EncDecWork& work, int checkOnly);

}  // namespace varnok
