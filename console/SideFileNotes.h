// The note a front end prints on standard error for each side file a job left alone (a
// recovery record it may not trust, JobRecords.h): "PROGRAM: PATH: REASON", with the path
// quoted as printed paths are.
#pragma once

#include <cstdio>
#include <vector>

#include "work/JobOption.h"

namespace varnok::console {

void PrintSideFileNotes(std::FILE* err, const char* program,
                        const std::vector<SideFileNote>& notes);

}  // namespace varnok::console
