// The engine's entry point: one job (scramble, restore or check) on one work file.
//
// ProcessFile runs on the caller's thread and blocks for the whole job, including the 100 ms
// waits between open attempts. Progress positions and the one user message go to the engine
// object's ProgressSink on that same thread. Nothing is printed, logged or thrown.
#pragma once

#include "job/JobRecords.h"

namespace varnok {

// Runs the job the option's kind names on work.workPath:
//   scramble: scramble pass, then a check pass over the file just written;
//   restore:  check pass, then the restore pass (a wrong password stops before any write);
//   check:    one check pass.
// Returns 1 on success, 0 on failure; resultText holds the success text or the message. After
// a successful method-3 job in place, outputPath holds the file's new name.
// The caller clears the work context, sets option and workPath, and sets the option's kind.
//
// Before its first pass the job finishes an interrupted in-place job of the file, if there is
// one (Recovery.h; recoveryText says what was done). In-place jobs run under InPlaceJob.h:
// whatever interrupts them, the file ends as it was before or as the finished job leaves it,
// and a failed job leaves it as it was. A new output takes its name only once complete
// (OutputFile.h) and is removed when the job fails. On failure engine.ioError holds the code
// of the operation that failed, when there is one.
int ProcessFile(CEncDec& engine, EncDecWork& work);

// Block length, blocks per stride and stride for the pass's method; fresh handle arrays.
void SetMethodParams(EncDecWork& work);

// Opens each piece (three attempts, 100 ms apart), creates the output when the pass writes a
// new file, and runs the method on it. Returns 1 or 0 with the message in resultText.
int RunPieces(EncDecWork& work, CEncDec& engine);

// The success text: flag 0 for the scramble wording, any other value for the check wording.
void SetDoneText(EncDecWork& work, int flag);

}  // namespace varnok
