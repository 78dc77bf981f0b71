// Blocks of the current method are read, checksummed, combined and written in chunks small
// enough to stay in the processor's cache from the read to the write. Handled whole, a
// 10,240,000-byte block would travel through main memory once for every one of those steps.
#pragma once

#include <cstddef>
#include <cstdint>

#include "format/Crc32.h"

namespace varnok {

inline constexpr uint64_t kChunkBytes = 256 * 1024;

// Folds one block into a running checksum chunk by chunk, leaving exactly the value of one
// CCrc32::Update over the whole block. Update complements the value at its end, so every chunk
// after the first starts from the complement of what the previous chunk left.
class BlockChecksum {
public:
    BlockChecksum(const CCrc32& crc, uint32_t start) : crc_(crc), value_(start) {}

    void Add(const uint8_t* bytes, size_t count) {
        // Without a table Update changes nothing, and neither does the block.
        if (!crc_.HasTable()) return;
        if (started_) value_ = ~value_;
        crc_.Update(value_, bytes, count);
        started_ = true;
    }

    uint32_t Value() const { return value_; }

private:
    const CCrc32& crc_;
    uint32_t value_;
    bool started_ = false;
};

}  // namespace varnok
