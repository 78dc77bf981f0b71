// The engine's entry point: one job (scramble, restore or check) on one work file.
//
// ProcessFile runs on the caller's thread and blocks for the whole job, including the 100 ms
// waits between open attempts. Progress positions and the one user message go to the engine
// object's ProgressSink on that same thread. Nothing is printed, logged or thrown.
#pragma once

#include "JobRecords.h"

namespace varnok {

// Runs the job the option's kind names on work.workPath:
//   scramble: scramble pass, then a check pass over the file just written;
//   restore:  check pass, then the restore pass (a wrong password stops before any write);
//   check:    one check pass.
// Returns 1 on success, 0 on failure; resultText holds the success text or the message. After
// a successful method-3 job in place, outputPath holds the file's new name.
// The caller clears the work context, sets option and workPath, and sets the option's kind.
int ProcessFile(CEncDec& engine, EncDecWork& work);

// Block length, blocks per stride and stride for the pass's method; fresh handle arrays.
void SetMethodParams(EncDecWork& work);

// Opens each piece (three attempts, 100 ms apart), creates the output when the pass writes a
// new file, and runs the method on it. Returns 1 or 0 with the message in resultText.
int RunPieces(EncDecWork& work, CEncDec& engine);

// The success text: flag 0 for the scramble wording, any other value for the check wording.
void SetDoneText(EncDecWork& work, int flag);

}  // namespace varnok
