/*
 * Has the process ignore SIGXFSZ, so that an oversized write returns an error.
 */
#include "platform/FileSizeLimit.h"

#include <csignal>

namespace varnok::platform {

void LetFileSizeLimitFailWrites() { std::signal(SIGXFSZ, SIG_IGN); }

}  // namespace varnok::platform
