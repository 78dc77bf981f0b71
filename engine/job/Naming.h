// Output paths and sets of numbered pieces (name.001, name.002, ...) on disk.
#pragma once

#include <string>

#include "format/FileNames.h"
#include "work/JobRecords.h"

namespace varnok {

// Finds the set of pieces the work file belongs to and checks it is complete and consistent.
// Returns 1 (isPieces and pieceCount set, or isPieces cleared when there is no set) or 0 with
// a message in resultText.
int FindPieces(EncDecWork& work);

// Whether a pass of the given kind writes its output beside the work file (in work.folder)
// rather than into the option's output folder (work.outputFolder).
bool OutputBesideWorkFile(const EncDecWork& work, int32_t kind);

// Opens the option's output folder into work.outputFolder when the job writes there, once, as
// the job begins: every later look, reservation, creation, move and sync of the output is made
// in the folder found at the path then, whatever stands at the path later. A folder that cannot
// be opened leaves its reason in work.outputFolderError, for MakeOutputPath to refuse the pass.
void OpenOutputFolder(EncDecWork& work);

// Builds outputPath for the pass and refuses a bad output folder or an output that exists.
// Returns 1 or 0 with a message in resultText.
int MakeOutputPath(CEncDec& engine, EncDecWork& work);

}  // namespace varnok
