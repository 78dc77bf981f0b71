// CCrc32::Update folds bytes with a library CRC-32; these tests hold it to the table rule
// itself, computed here byte by byte, on random data of many lengths, starts and chains.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "TestFiles.h"
#include "format/Crc32.h"

namespace varnok {
namespace {

// The rule, one table step per byte, then the complement.
uint32_t TableRule(uint32_t value, const uint8_t* bytes, size_t count) {
    uint32_t table[256];
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t r = i;
        for (int bit = 0; bit < 8; ++bit) r = (r & 1) ? (r >> 1) ^ 0xEDB88320u : r >> 1;
        table[i] = r;
    }
    for (size_t i = 0; i < count; ++i) value = (value >> 8) ^ table[(value ^ bytes[i]) & 0xFF];
    return ~value;
}

TEST(Crc32Rule, EveryLengthAndStartMatchesTheTableRule) {
    CCrc32 crc;
    crc.BuildTable();
    const test::Bytes data = test::RandomBytes(70'000, 11);
    // Short lengths pass through every tail path of a wide implementation; the long ones
    // through its main loop, at aligned and unaligned starts.
    std::vector<size_t> lengths;
    for (size_t n = 0; n <= 300; ++n) lengths.push_back(n);
    for (size_t n : {511, 512, 513, 1023, 4096, 4099, 65'536, 69'999}) lengths.push_back(n);
    const uint32_t starts[] = {0xFFFFFFFFu, 0u, 0x12345678u};
    for (size_t offset : {0, 1, 7}) {
        for (size_t length : lengths) {
            if (offset + length > data.size()) continue;
            for (uint32_t start : starts) {
                uint32_t value = start;
                ASSERT_EQ(crc.Update(value, data.data() + offset, length), 1);
                ASSERT_EQ(value, TableRule(start, data.data() + offset, length))
                    << "offset " << offset << ", length " << length << ", start " << start;
            }
        }
    }
}

TEST(Crc32Rule, ChainsOfUpdatesMatchTheTableRule) {
    // A chain of updates as the formats make them: each starts from the complemented value
    // the previous one left, never from a fresh start.
    CCrc32 crc;
    crc.BuildTable();
    const test::Bytes data = test::RandomBytes(3 * 1'000'003, 12);
    const std::vector<std::vector<size_t>> chains = {
        {1, 1, 1, 1},
        {3, 0, 5, 64, 0, 1},
        {1'000'003, 1'000'003, 1'000'003},
        {17, 999'983, 250'000, 1'750'000},
    };
    for (const auto& chain : chains) {
        uint32_t library = 0xFFFFFFFFu;
        uint32_t rule = 0xFFFFFFFFu;
        size_t at = 0;
        for (size_t length : chain) {
            crc.Update(library, data.data() + at, length);
            rule = TableRule(rule, data.data() + at, length);
            ASSERT_EQ(library, rule) << "after " << at + length << " bytes";
            at += length;
        }
    }
}

}  // namespace
}  // namespace varnok
