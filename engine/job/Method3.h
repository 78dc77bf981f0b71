// Method 3, the method every new file is scrambled with: the first and last N blocks (of the
// length its row in format/Methods.h gives) are combined with the key stream by a chained XOR (C1 =
// P1 ^ K, Cj = Pj ^ C(j-1), head blocks first, then tail blocks), the checksum covers the
// unscrambled blocks in that order, and the 32-byte record is appended.
//
// In place (overwrite), a scramble reads and rewrites only the 2N blocks, appends the record
// and then moves the file to its name with ".vnv" added; a restore rewrites the blocks, cuts
// the record off and moves the file back. A failure part-way leaves the blocks done so far as
// they are: in place, the file is then neither the original nor a complete scrambled file.
// Without overwrite the work file is only read and the output holds the result.
#pragma once

#include "work/BlockTransforms.h"
#include "work/JobRecords.h"

namespace varnok {

// Scrambles the work file (the driver opened it and, unless in place, created the output).
// Returns 1, or 0 on a short read or write, a failed record write or a failed move.
int ScrambleMethod3(CEncDec& engine, EncDecWork& work);

// Restores (checkOnly 0) or checks (checkOnly 1) a method-3 file. A check writes nothing and
// returns 1 only when the record matches the recomputed checksum, count and method.
int RestoreMethod3(CEncDec& engine, EncDecWork& work, int checkOnly);

// Ends a method that failed: the pass's handle pointers are cleared (the driver closes the
// handles and rolls the job back). Returns 0, the methods' failure.
int MethodFailed(EncDecWork& work);

// Copies the whole work file to the output in blockLength chunks (by the kernel where it can,
// through dataBuffer otherwise), reporting progress against denominator before each chunk.
// Returns false on a short read or write.
bool CopyWholeFile(CEncDec& engine, EncDecWork& work, uint64_t denominator);

// In place, from the check pass on: every chunk a writing pass reads must be what the job read
// when it began, as its recovery record holds it, before anything made from it is written
// (InPlaceJob::AsRecorded). Empty for a new output and for the check pass's draft.
ReadCheck AsRecorded(EncDecWork& work);

}  // namespace varnok
