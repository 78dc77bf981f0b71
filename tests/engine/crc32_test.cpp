/*
 * Holds CCrc32::Update to fixed values and to its refusal without a table. Update complements its
 * result each time, and a following call starts from that complemented value.
 */
#include "format/Crc32.h"

#include <gtest/gtest.h>

#include <string>

namespace varnok {
namespace {

uint32_t UpdateOver(CCrc32& crc, uint32_t value, const std::string& text) {
    EXPECT_EQ(crc.Update(value, reinterpret_cast<const uint8_t*>(text.data()), text.size()), 1);
    return value;
}

TEST(Crc32, KnownValuesAndChainedUpdates) {
    CCrc32 crc;
    crc.BuildTable();
    struct Case {
        uint32_t start;
        std::string bytes;
        uint32_t expected;
    };
    const Case cases[] = {
        {0xFFFFFFFFu, "123456789", 0xCBF43926u}, {0xFFFFFFFFu, "abc", 0x352441C2u},
        {0x352441C2u, "def", 0x4B301F02u},  // the chained value, not crc32("abcdef")
        {0xFFFFFFFFu, "", 0x00000000u},     // an empty update only complements
        {0x00000000u, "", 0xFFFFFFFFu},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UpdateOver(crc, c.start, c.bytes), c.expected) << c.bytes;
    }
    // 0x4B8E39EF is the standard CRC-32 of "abcdef" in one piece; the chain must not arrive at it.
    EXPECT_NE(UpdateOver(crc, UpdateOver(crc, 0xFFFFFFFFu, "abc"), "def"), 0x4B8E39EFu);
}

TEST(Crc32, UpdateWithoutTableFailsAndKeepsTheValue) {
    CCrc32 crc;
    uint32_t value = 0x12345678u;
    const uint8_t byte = 7;
    EXPECT_EQ(crc.Update(value, &byte, 1), 0);
    EXPECT_EQ(value, 0x12345678u);

    // Release takes the object back to the state before BuildTable, so the same refusal is
    // expected again.
    crc.BuildTable();
    crc.Release();
    EXPECT_EQ(crc.Update(value, &byte, 1), 0);
    EXPECT_EQ(value, 0x12345678u);
}

}  // namespace
}  // namespace varnok
