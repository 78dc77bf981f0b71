// What a front end hands a job: the job's kind, the option record (what to do and where, one
// per batch, which the engine only reads) and the sink that takes its progress; and the note
// the job gives back about a side file it left alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "format/Methods.h"

namespace varnok {

enum JobKind : int32_t { kScramble = 0, kRestore = 1, kCheck = 2 };

// Fixed field sizes in UTF-16 code units, each including the terminating NUL.
inline constexpr size_t kPasswordField = 64;
inline constexpr size_t kPathField = 260;
inline constexpr size_t kTextField = 260;

// The longest path a job takes, in UTF-16 code units: what its field holds besides the NUL. The
// texts that name this number are checked against it where they are written.
inline constexpr size_t kLongestPath = kPathField - 1;
// Whether a path fits its field.
inline bool FitsPathField(std::u16string_view path) { return path.size() <= kLongestPath; }

struct EncDecOption {
    // Wipes the password: it never stays behind in freed memory.
    ~EncDecOption();

    std::u16string password;  // at most kPasswordField - 1 code units; empty: the default key
    Method scrambleMethod = NewFileMethod();
    int32_t overwrite = 0;
    int32_t sameFolder = 0;
    int32_t findPieces = 0;
    int32_t kind = kScramble;     // the job's kind: a scramble, a restore or a check
    std::u16string outputFolder;  // at most kPathField - 1 code units
};

// Receives what a running job reports. Called on the thread that runs the job; the call
// returns once the report has been taken (a window shows it before the job goes on).
class ProgressSink {
public:
    virtual ~ProgressSink() = default;
    // A position from 0 to 100 percent.
    virtual void SetPos(unsigned percent) = 0;
    // A message the user has to see before the job goes on (a short read in the earliest
    // format). Returns when the user has seen it.
    virtual void ShowMessage(const std::u16string& text) = 0;
};

// A side file the job left alone (a recovery record it may not trust): its path and why.
struct SideFileNote {
    std::u16string path;
    std::u16string reason;
};

}  // namespace varnok
