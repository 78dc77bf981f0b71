#include "platform/SecretMemory.h"

#include <fcntl.h>
#include <string.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace varnok::platform {

void WipeBytes(void* data, size_t count) {
    if (data && count) explicit_bzero(data, count);
}

namespace {

template <typename Text>
void WipeWhole(Text& text) {
    // Reaching the spare capacity through the string's own size keeps every access in bounds;
    // growing to the capacity never reallocates.
    text.resize(text.capacity());
    WipeBytes(text.data(), text.size() * sizeof(typename Text::value_type));
    text.clear();
}

// Which pages of the range were ever written: one flag per page, from /proc/self/pagemap
// (bit 63: in memory, bit 62: swapped out). False when the map cannot be read.
bool WrittenPages(uintptr_t first, size_t pages, size_t pageSize, std::vector<bool>& written) {
    const int fd = open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    std::vector<uint64_t> entries(pages);
    const size_t bytes = pages * sizeof(uint64_t);
    const off_t offset = static_cast<off_t>(first / pageSize * sizeof(uint64_t));
    size_t done = 0;
    while (done < bytes) {
        const ssize_t n = pread(fd, reinterpret_cast<char*>(entries.data()) + done, bytes - done,
                                offset + static_cast<off_t>(done));
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    close(fd);
    if (done != bytes) return false;
    written.resize(pages);
    for (size_t i = 0; i < pages; ++i) written[i] = (entries[i] >> 62) != 0;
    return true;
}

}  // namespace

void WipeString(std::u16string& text) { WipeWhole(text); }
void WipeString(std::string& text) { WipeWhole(text); }

void WipeWrittenPages(uint8_t* buffer, size_t size) {
    if (!buffer || size == 0) return;
    const size_t pageSize = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    const uintptr_t start = reinterpret_cast<uintptr_t>(buffer);
    const uintptr_t first = start / pageSize * pageSize;
    const uintptr_t end = start + size;
    const size_t pages = (end - first + pageSize - 1) / pageSize;
    std::vector<bool> written;
    if (!WrittenPages(first, pages, pageSize, written)) {
        WipeBytes(buffer, size);  // no map to go by: every byte
        return;
    }
    for (size_t i = 0; i < pages; ++i) {
        if (!written[i]) continue;
        const uintptr_t from = std::max(start, first + i * pageSize);
        const uintptr_t to = std::min(end, first + (i + 1) * pageSize);
        WipeBytes(reinterpret_cast<void*>(from), to - from);
    }
}

NotDumpable::NotDumpable() : previous_(prctl(PR_GET_DUMPABLE, 0, 0, 0, 0)) {
    prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
}

NotDumpable::~NotDumpable() {
    // Only "dumpable by its user" can be set back; any other earlier setting stays off.
    if (previous_ == 1) prctl(PR_SET_DUMPABLE, 1, 0, 0, 0);
}

bool IsDumpable() { return prctl(PR_GET_DUMPABLE, 0, 0, 0, 0) > 0; }

}  // namespace varnok::platform
