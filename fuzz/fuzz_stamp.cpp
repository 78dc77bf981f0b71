// Stamp detection: the 16 bytes at the end of a file (ClassifyStamp) decide how it is read.
#include <cstdint>
#include <cstring>

#include "FuzzInput.h"
#include "job/Validation.h"

using namespace varnok;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    uint8_t stamp[16] = {};
    std::memcpy(stamp, data, size < 16 ? size : 16);
    const int result = ClassifyStamp(stamp);
    const bool known =
        result == kDetectForeign || result == kDetectNewerVersion || IsKnownMethod(result);
    fuzz::Require(known);
    // A method 0 to 3 needs the marker and a version of at most 9.
    if (IsKnownMethod(result) && result != static_cast<int>(Method::Earliest)) {
        fuzz::Require(stamp[8] == 'L' && stamp[9] == '0' + result);
        fuzz::Require(std::memcmp(stamp + 10, "00000", 5) == 0 && stamp[15] <= '9');
    }
    return 0;
}
