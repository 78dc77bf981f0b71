// The key stream of a pass in the work context, and the reset of the pass state.
#pragma once

#include <cstdint>

#include "work/JobRecords.h"

namespace varnok {

// Makes the first blockLength bytes of keyBuffer the key stream of the option's password for
// work.method, unless they are that already (keyStreamHeld).
void BuildKeyStream(EncDecWork& work);

// Fills the first blockLength bytes of keyBuffer with the key stream of the option's password,
// builds the checksum table and resets the counters, the checksum and the chain of the pass.
// A check pass of the current method only needs the key stream's Raw checksum (KeyStreamRaw):
// when that is at hand for this key, keyBuffer is left as it is.
void InitKey(EncDecWork& work);

// Raw (Crc32Algebra.h) of the pass's key stream: the one kept for this key, or else taken
// from keyBuffer (which then holds it) and kept.
uint32_t KeyStreamRaw(EncDecWork& work);

}  // namespace varnok
