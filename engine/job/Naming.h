// Output names and sets of numbered pieces (name.001, name.002, ...).
#pragma once

#include <string>

#include "job/JobRecords.h"

namespace varnok {

// A path split at its last '/' and at the last '.' of its file name. There are no drive
// letters: the drive part of a path is always empty.
struct PathParts {
    std::u16string folder;     // up to and including the last '/'; empty when there is none
    std::u16string baseName;   // the file name without its extension
    std::u16string extension;  // from the file name's last '.', the '.' included; may be empty
};
PathParts SplitPath(const std::u16string& path);

// The extension a scramble appends and a restore removes.
inline constexpr char16_t kScrambledExtension[] = u".vnv";

// The folder part of a path, with its trailing '/' (empty for a bare name).
std::u16string FolderOf(const std::u16string& path);
// The file-name part of a path.
std::u16string FileNameOf(const std::u16string& path);

// The name of a file once restored in place: without a trailing ".vnv" in any case.
std::u16string RestoredName(const std::u16string& path);

// The path up to, not including, its last '.'; empty when it has none.
std::u16string PieceStem(const std::u16string& path);
// Piece n of the set the path belongs to: the stem, '.', n in at least three digits.
std::u16string PieceName(const std::u16string& path, int number);
// Whether the file's own name is a piece name: its extension is '.' and three or more digits.
bool IsPieceName(const std::u16string& path);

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
