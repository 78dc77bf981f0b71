#include "EarlierRecord.h"

#include "format/LittleEndian.h"
#include "format/UnitChecksums.h"

namespace varnok::test {

namespace {

// Where version 2 keeps the SHA-256 of the unit checksums and the tag, which version 1 lacks.
constexpr size_t kAddedAt = 88;
constexpr size_t kAddedBytes = 64;

}  // namespace

Bytes EarlierReleaseRecord(const Bytes& record) {
    const size_t length = static_cast<size_t>(LoadLittleEndian(record.data() + 12, 4));
    // The header and runs without their own checksum, less what version 2 added.
    Bytes earlier(record.begin(), record.begin() + static_cast<std::ptrdiff_t>(length) - 8);
    earlier.erase(earlier.begin() + kAddedAt, earlier.begin() + kAddedAt + kAddedBytes);
    StoreLittleEndian(earlier.data() + 8, 1, 4);
    StoreLittleEndian(earlier.data() + 12, earlier.size() + 8, 4);
    uint8_t checksum[8];
    StoreLittleEndian(checksum, UnitChecksum(earlier.data(), earlier.size()));
    earlier.insert(earlier.end(), checksum, checksum + 8);
    earlier.insert(earlier.end(), record.begin() + static_cast<std::ptrdiff_t>(length),
                   record.end());
    return earlier;
}

uint32_t RecordVersionOf(const Bytes& record) {
    return record.size() < 12 ? 0 : static_cast<uint32_t>(LoadLittleEndian(record.data() + 8, 4));
}

}  // namespace varnok::test
