/*
 * Wipes the password on destruction, out of line so JobOption.h needs no SecretMemory.h.
 */
#include "work/JobOption.h"

#include "platform/SecretMemory.h"

namespace varnok {

EncDecOption::~EncDecOption() { platform::WipeString(password); }

}  // namespace varnok
