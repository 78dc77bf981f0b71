// The key stream a pass combines with the file, and the reset of the pass state.
#pragma once

#include <cstdint>

#include "JobRecords.h"

namespace varnok {

// Fills the first blockLength bytes of keyBuffer with the key stream of the option's password,
// builds the checksum table and resets the counters, the checksum and the chain of the pass.
void InitKey(EncDecWork& work);

}  // namespace varnok
