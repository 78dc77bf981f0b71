#include "platform/LargeBuffer.h"

#include <sys/mman.h>

#include <cstdlib>
#include <new>

namespace varnok::platform {

namespace {
constexpr size_t kHugePage = 2 * 1024 * 1024;
}

void LargeBufferRelease::operator()(uint8_t* buffer) const { std::free(buffer); }

LargeBuffer AllocateLargeBuffer(size_t size) {
    // Whole huge pages, aligned to one, so that every page of the buffer can be a huge one.
    const size_t rounded = (size + kHugePage - 1) / kHugePage * kHugePage;
    void* memory = std::aligned_alloc(kHugePage, rounded);
    if (!memory) throw std::bad_alloc();
    // Only advice: without huge pages the buffer works the same with small ones.
    madvise(memory, rounded, MADV_HUGEPAGE);
    return LargeBuffer(static_cast<uint8_t*>(memory));
}

}  // namespace varnok::platform
