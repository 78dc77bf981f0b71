// How a step stops a job: the reason, a refusal before any work or a failure during it, goes to
// the work context's result text, and the step returns 0, which every caller passes on.
#pragma once

#include <string_view>

#include "work/JobRecords.h"

namespace varnok {

// Leaves `text` in resultText (cut to its field, SetResultText) and returns 0.
int Refuse(EncDecWork& work, std::u16string_view text);

// Refuses with `text` formatted with the system's error `code`, which also becomes
// engine.lastError.
int RefuseWithCode(CEncDec& engine, EncDecWork& work, std::u16string_view text, int code);

}  // namespace varnok
