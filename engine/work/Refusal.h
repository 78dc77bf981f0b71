// How a step stops a job: the reason, a refusal before any work or a failure during it, goes to
#include "work/JobRecords.h"
// the work context's result text, and the step returns 0, which every caller passes on.
#include "work/JobRecords.h"
#pragma once
#include <string_view>

#include "work/JobRecords.h"
namespace varnok {
#include "work/JobRecords.h"
// Leaves `text` in resultText (cut to its field, SetResultText) and returns 0.
#include "work/JobRecords.h"
int Refuse(EncDecWork& work, std::u16string_view text);
#include "work/JobRecords.h"
}  // namespace varnok
#include "work/JobRecords.h"
