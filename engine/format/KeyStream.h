// The key stream a pass combines with the file: a function of the password, the method and the
// block length only.
#pragma once

#include <cstdint>
#include <string>

#include "format/Methods.h"

namespace varnok {

// Fills key[0, length) with the key stream of password for method; the empty password gives
// the default key.
void FillKeyStream(const std::u16string& password, Method method, uint8_t* key, uint64_t length);

}  // namespace varnok
