// Finishing the interrupted in-place job of a file, from the recovery record beside it
// (SideFiles.h, RecoveryRecord.h). The record is looked up under the file's own name and, for
// NAME.vnv, under NAME, so it is found whichever name the file has. A file whose job had made
// its move (or, without a move, its cut) is brought to the state after the job; any other to
// the state before it (RecoveryWalk.h). Recovery needs the password the job had (nothing for
// the default key); a wrong one, or a record that password did not make (RecordTrust.h), is
// detected and changes nothing.
#pragma once

#include "work/JobRecords.h"

namespace varnok {

// Run by every job before its first pass, on workPath. Returns 1 when the file has no
// interrupted job or it was finished; recoveryText then says what was done (empty: nothing).
// Returns 0 with a message in resultText when the interrupted job cannot be finished now (a
// wrong password, a record that does not match its file, the file held by a running job, a
// failed read or write); the file and the record are left for a later attempt.
int FinishInterruptedJob(CEncDec& engine, EncDecWork& work);

// The recover command: finishes the interrupted job of workPath, as above, and leaves in
// resultText what it did (or that there was nothing to do) and in outputPath where the file is
// now. Returns 1 or 0 as above; a path with neither a file nor a record fails as a missing
// work file.
int RecoverFile(CEncDec& engine, EncDecWork& work);

}  // namespace varnok
