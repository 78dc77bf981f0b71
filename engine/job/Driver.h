// The engine's entry point: one job (scramble, restore or check) on one work file.
//
// ProcessFile runs on the caller's thread and blocks for the whole job, including the 100 ms
// waits between open attempts. Progress positions and the one user message go to the engine
// object's ProgressSink on that same thread. Nothing is printed, logged or thrown.
#pragma once

#include "work/JobRecords.h"

namespace varnok {

// Runs the job the option's kind names on work.workPath:
//   scramble: scramble pass, then a check pass over the file just written;
//   restore:  check pass, then the restore pass (a wrong password stops before any write);
//   check:    one check pass.
// Returns 1 on success, 0 on failure; resultText holds the success text or the message. After
// a successful method-3 job in place, outputPath holds the file's new name.
// The caller clears the work context and sets option (its kind names the job) and workPath;
// the engine only reads the option record.
// On failure engine.ioError holds the code of the operation that failed, when there is one.
//
// One job, step by step (Driver.cpp). Each pass is RunPass: PrepareJob (Validation.h: the
// file, its pieces, its method, the output name), SetMethodParams, InitKey (PassKey.h), then
// RunPieces, which opens each piece and runs the method (Method3.h, OlderMethods.h) on it.
// Before each pass the driver sets the work context's kind to the pass's kind (the option's
// kind stays the job's) and firstOfTwoPasses to 1 for the first of two passes. The in-place
// steps (InPlaceJob.h) hook in where marked [in place]; a new output (OutputFile.h) where
// marked [new output]:
//
//   0. OpenOutputFolder (Naming.h): a job that writes into the option's output folder opens
//      it, once; everything the job does there is done in that open folder. Then
//      FinishInterruptedJob (Recovery.h): an in-place job of this file that was cut off is
//      finished or rolled back first; recoveryText says which.
//   1. First pass, kind scramble (a scramble) or check (a restore or a check).
//        check before a method-3 restore [in place]: InPlaceJob::Draft starts the record and
//          the check gives it the unit checksums of the blocks it reads.
//        scramble [in place]: InPlaceJob::Begin (step 1: the record is written, the file held),
//          then the method rewrites the blocks (step 2) and AppendTrailer appends the trailer.
//        scramble [new output]: the output is written under a temporary name, which
//          PlaceOutput replaces by the output's name once the pass is through.
//      A check job ends here with its text.
//   2. Between the passes: a scramble in place is sealed (InPlaceJob::Seal, step 3: synced and
//      its lock made shared, still under its old name and held by this job); after a scramble
//      to a new output the check reads the new output, in its folder.
//   3. Second pass, kind check (after a scramble) or restore.
//        restore [in place]: InPlaceJob::Begin takes the draft over (or reads the blocks
//          itself), then the method rewrites the blocks (step 2).
//        restore [new output]: as the scramble's new output above.
//   4. [in place] InPlaceJob::Commit (step 4: a restore's end bytes cut off; the file moved to
//      its name after the job, when that differs; the record removed). The success text is set.
//   Any failure after step 0 (JobFailed): an in-place job rolls back (InPlaceJob::Abort) and
//   a new output is removed (DiscardOutput): the file is left as it was before the job.
int ProcessFile(CEncDec& engine, EncDecWork& work);

// Block length, blocks per stride and stride for the pass's method; fresh handle arrays.
void SetMethodParams(EncDecWork& work);

// Opens each piece (three attempts, 100 ms apart), creates the output when the pass writes a
// new file, and runs the method on it. Returns 1 or 0 with the message in resultText.
int RunPieces(EncDecWork& work, CEncDec& engine);

// The success text: flag 0 for the scramble wording, any other value for the check wording.
void SetDoneText(EncDecWork& work, int flag);

}  // namespace varnok
