// The one job of "/encrypt FILE" or "/decrypt FILE": in place, with the default key (empty
// password), a restore looking for sets of pieces. Runs on the calling thread; the progress
// window and the text mode both call it from their job thread.
#pragma once

#include <cstdint>
#include <string>

#include "work/JobOption.h"

namespace varnok {

struct SingleJobResult {
    bool ok = false;
    std::u16string text;  // the engine's result text (success or failure)
};

// `path` is the argument exactly as given. A path that is not valid UTF-8 is refused as a
// failed job; the engine refuses a path too long for its path field. Neither is ever cut.
SingleJobResult RunSingleJob(const std::string& path, int32_t kind, ProgressSink* progress);

}  // namespace varnok
