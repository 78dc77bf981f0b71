// Memory for the work context's large buffers, backed by huge pages where the system offers
// them (transparent huge pages on request). A 10,240,000-byte buffer then costs five page
// faults on first use instead of 2,500; on a virtual machine those small faults alone take
// longer than all the reads and writes of an in-place job.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace varnok::platform {

struct LargeBufferRelease {
    void operator()(uint8_t* buffer) const;
};

using LargeBuffer = std::unique_ptr<uint8_t[], LargeBufferRelease>;

// At least `size` bytes, uninitialised. Throws std::bad_alloc when there is no memory, as new
// does.
LargeBuffer AllocateLargeBuffer(size_t size);

}  // namespace varnok::platform
