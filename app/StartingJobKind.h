// The job the main window opens with. Files that a file manager opens with the program, or that
// are named on its command line, are most often files to restore when they all carry the
// scrambled-file extension: a scramble of them would only give NAME.vnv.vnv.
#pragma once

#include <QStringList>
#include <cstdint>

namespace varnok {

// 복원하기 (kRestore) when there is at least one file and every name ends in ".vnv" in any
// letter case; 변조하기 (kScramble) otherwise.
int32_t JobKindForStartingFiles(const QStringList& files);

}  // namespace varnok
