// A new output file (a job that does not work in place): written under a temporary name beside
// its target (SideFiles.h), given the target's name only once it is complete and synced,
// without replacing anything, and removed when the job fails. So nothing that looks finished
// is ever left behind by a job that did not finish.
#pragma once

#include "work/JobRecords.h"

namespace varnok {

// Creates the output for outputPath under its temporary name (work.newOutput.tempName), in
// the output's folder opened once for the job (work.outputFolder: the one OpenOutputFolder
// opened, or the work folder's). It is readable and writable by its owner alone until
// PlaceOutput gives it the permissions of the file it was made from.
FileHandle CreateTempOutput(EncDecWork& work);

// Syncs the complete output (entry 0 of outputHandles) and moves it to outputPath. Returns 1, or 0
// with the message in resultText: the create text with EEXIST when something took the name
// meanwhile, the pass's failure text for a failed sync.
int PlaceOutput(CEncDec& engine, EncDecWork& work);

// Removes what the job wrote: the output under its temporary name or, once placed, under its
// name (when that is still the file the job wrote).
void DiscardOutput(EncDecWork& work);

}  // namespace varnok
