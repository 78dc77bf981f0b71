// The checksum taken chunk by chunk and from raw checksums must equal CCrc32::Update over the
// whole block: the check pass and every block transform rely on it.
#include <gtest/gtest.h>

#include <vector>

#include "TestFiles.h"
#include "format/BlockChunks.h"
#include "format/Crc32.h"
#include "format/Crc32Algebra.h"

namespace varnok {
namespace {

// Takes the start by copy because Update changes its argument in place, so callers can reuse one
// start for several calls.
uint32_t WholeUpdate(const CCrc32& crc, uint32_t value, const test::Bytes& bytes) {
    crc.Update(value, bytes.data(), bytes.size());
    return value;
}

TEST(Crc32Algebra, ChunkedChecksumEqualsOneUpdate) {
    CCrc32 crc;
    crc.BuildTable();
    const test::Bytes block = test::RandomBytes(100'003, 21);
    // Each split adds up to 100'003 bytes. CCrc32::Update complements at the end of each call, so
    // one Update per part would give another value; an empty part must change nothing.
    const std::vector<std::vector<size_t>> splits = {
        {100'003}, {1, 100'002}, {50'000, 50'003}, {0, 3, 0, 100'000}, {7, 7, 7, 99'982},
    };
    for (uint32_t start : {0xFFFFFFFFu, 0u, 0xCAFEF00Du}) {
        for (const auto& split : splits) {
            BlockChecksum checksum(crc, start);
            size_t at = 0;
            for (size_t part : split) {
                checksum.Add(block.data() + at, part);
                at += part;
            }
            EXPECT_EQ(checksum.Value(), WholeUpdate(crc, start, block)) << split.size();
        }
    }
}

// Without a table the start value must come back as it was, without a final complement, which
// would give 0xFFFFEDCB here.
TEST(Crc32Algebra, ChunkedChecksumWithoutTableKeepsTheValue) {
    CCrc32 crc;
    const test::Bytes block = test::RandomBytes(1000, 22);
    BlockChecksum checksum(crc, 0x1234u);
    checksum.Add(block.data(), 500);
    checksum.Add(block.data() + 500, 500);
    EXPECT_EQ(checksum.Value(), 0x1234u);
}

TEST(Crc32Algebra, UpdateFromRawEqualsUpdate) {
    CCrc32 crc;
    crc.BuildTable();
    for (size_t length : {1, 2, 255, 4096, 65'537, 10'240'000}) {
        const test::Bytes block = test::RandomBytes(length, static_cast<uint32_t>(length));
        // Starting from 0 and undoing the final complement leaves the bare CRC register, the raw
        // checksum. Any other start, carried over as many zero bytes, is XORed into it.
        const uint32_t raw = ~WholeUpdate(crc, 0, block);
        for (uint32_t value : {0xFFFFFFFFu, 0u, 0x8000'0001u, 0x0BADC0DEu}) {
            EXPECT_EQ(UpdateFromRaw(value, raw, length), WholeUpdate(crc, value, block))
                << "length " << length << ", value " << value;
        }
    }
}

TEST(Crc32Algebra, RawOfXoredBlocksIsTheXorOfTheirRaws) {
    CCrc32 crc;
    crc.BuildTable();
    for (size_t length : {1, 33, 10'240}) {
        const test::Bytes a = test::RandomBytes(length, 31);
        const test::Bytes b = test::RandomBytes(length, 32);
        test::Bytes x(length);
        for (size_t i = 0; i < length; ++i) x[i] = a[i] ^ b[i];
        // The complements are undone first because only raw values from a zero start are linear:
        // XORing two complemented values cancels both complements, while the left side would keep
        // its own.
        EXPECT_EQ(~WholeUpdate(crc, 0, x), ~WholeUpdate(crc, 0, a) ^ ~WholeUpdate(crc, 0, b));
    }
}

}  // namespace
}  // namespace varnok
