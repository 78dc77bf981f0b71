// Keeping secrets (the password, the key stream and what reveals it) from outliving their use:
// wiping them in a way the compiler cannot leave out, and keeping them out of core dumps while
// the process holds them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace varnok::platform {

// Overwrites `count` bytes with zeros; the stores are never optimised away.
void WipeBytes(void* data, size_t count);

// Overwrites every unit of a string's storage, its spare capacity included, and empties it. The
// storage is kept, so refilling the string up to its capacity makes no copy elsewhere.
void WipeString(std::u16string& text);
void WipeString(std::string& text);

// Overwrites with zeros every page of a buffer that was ever written to (in memory or swapped
// out). Pages never touched already read as zeros and are left alone, so wiping a large buffer
// costs no memory for the parts a job never used.
void WipeWrittenPages(uint8_t* buffer, size_t size);

// While an object of this class exists, the process is not dumpable: no core dump is written
// and other processes of the same user cannot read its memory (ptrace, /proc/PID/mem). The
// previous setting returns when the object is destroyed.
class NotDumpable {
public:
    NotDumpable();
    ~NotDumpable();
    NotDumpable(const NotDumpable&) = delete;
    NotDumpable& operator=(const NotDumpable&) = delete;

private:
    int previous_;
};

// Whether the process is dumpable now.
bool IsDumpable();

}  // namespace varnok::platform
