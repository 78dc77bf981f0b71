// What the user chose for a batch, the option record every front end builds from it, and the
// path a file goes by after its job. The main window's batch worker and varnok-cli both use
// these, so the same choices always run the same jobs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/SecretMemory.h"
#include "work/JobOption.h"

namespace varnok {

struct EncDecWork;

// The user's choices for one batch, as the main window's controls or varnok-cli's arguments
// give them. Several output choices may be set at once (the window lets a radio button and a
// dropped folder stand together); the engine then prefers overwrite, then the same folder.
struct BatchChoices {
    // Wipes the password: a batch's copy never stays behind in freed memory.
    ~BatchChoices() { platform::WipeString(password); }

    int32_t kind = kScramble;
    std::u16string password;  // at most kPasswordField - 1 code units; empty: the default key
    bool overwrite = false;
    bool sameFolder = false;
    std::u16string outputFolder;  // empty: no folder chosen; at most kPathField - 1 code units
};

// The option record for a job of `choices.kind`: scramble method 3; restore and check look for
// sets of pieces; a check writes nothing, so it runs with overwrite 0 and same folder 1 whatever
// the output choices say; the output folder is the chosen one or empty.
EncDecOption BuildBatchOption(const BatchChoices& choices);

// The file's path after a job of `jobKind` that ran with `option` and returned `result`: after
// a successful in-place scramble or restore with the current method, which moves the file to
// its new name (work.outputPath), that new name when it differs from `currentPath`. Otherwise
// nothing: the file kept its path (a check, a job that wrote a new file, an older method, a
// failure).
std::optional<std::u16string> PathAfterJob(int result, int32_t jobKind, const EncDecOption& option,
                                           const EncDecWork& work,
                                           const std::u16string& currentPath);

// Whether a file name ends in ".vnv" in any letter case, the extension of the files Varnok
// scrambles: such a file is offered a restore, every other one a scramble. The second form takes
// the name in UTF-8 (or any coding that keeps ASCII as it is).
bool HasScrambledExtension(std::u16string_view name);
bool HasScrambledExtension(std::string_view name);

// The job a batch of these files starts with when the user has not chosen one: a restore when
// every name has the scrambled files' extension (HasScrambledExtension); a scramble otherwise,
// and for no files at all.
int32_t JobKindForFiles(const std::vector<std::u16string>& names);

}  // namespace varnok
