#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "MethodText.h"
#include "job/Driver.h"
#include "work/PassKey.h"

namespace varnok {
namespace {

// A cleared work context for one whole file of a method, with its key built.
std::unique_ptr<EncDecWork> KeyedWork(EncDecOption& option, Method method, uint64_t fileSize) {
    auto work = std::make_unique<EncDecWork>();
    work->Clear();
    work->option = &option;
    work->method = method;
    work->pieceCount = 1;
    work->fileSize = fileSize;
    SetMethodParams(*work);
    InitKey(*work);
    return work;
}

// Runs InitKey for a password and method and returns the first `count` key bytes.
std::vector<uint8_t> KeyFor(const std::u16string& password, Method method, size_t count) {
    EncDecOption option;
    option.password = password;
    auto work = KeyedWork(option, method, 0);
    EXPECT_LE(count, work->blockLength);
    return std::vector<uint8_t>(work->keyBuffer.get(), work->keyBuffer.get() + count);
}

TEST(KeyStream, PasswordCyclePlusPosition) {
    struct Case {
        std::u16string password;
        Method method;
        std::vector<uint8_t> expected;
    };
    const Case cases[] = {
        // 'A' = 0x0041: cycle 41 00 00, plus the position for every method but the earliest.
        {u"A", Method::Three, {0x41, 0x01, 0x02, 0x44, 0x04, 0x05, 0x47, 0x07}},
        {u"A", Method::Zero, {0x41, 0x01, 0x02, 0x44, 0x04, 0x05, 0x47, 0x07}},
        {u"A", Method::Earliest, {0x41, 0x00, 0x00, 0x41, 0x00, 0x00, 0x41, 0x00}},
        // U+AC00 contributes a non-zero high byte; the terminating zero is the fifth byte.
        {u"A\uAC00", Method::One, {0x41, 0x01, 0x02, 0xAF, 0x04, 0x46, 0x06, 0x07}},
        {u"A\uAC00", Method::Earliest, {0x41, 0x00, 0x00, 0xAC, 0x00, 0x41, 0x00, 0x00}},
        // A character above U+FFFF contributes both surrogates: D83D DE00.
        {u"\U0001F600", Method::Earliest, {0x3D, 0xD8, 0x00, 0xDE, 0x00, 0x3D, 0xD8, 0x00}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KeyFor(c.password, c.method, c.expected.size()), c.expected) << c.method;
    }
}

TEST(KeyStream, PositionWrapsModulo256) {
    const std::vector<uint8_t> key = KeyFor(u"A", Method::Three, 300);
    // Position 255 is cycle[0] (255 % 3 == 0); position 256 is cycle[1] + 256.
    EXPECT_EQ(key[255], static_cast<uint8_t>(0x41 + 255));
    EXPECT_EQ(key[256], 0x00);
    EXPECT_EQ(key[257], 0x01);
}

TEST(KeyStream, DefaultKeyIsFixedForEveryMethodAndPass) {
    // Files scrambled with an empty password depend on these bytes: they never change.
    const std::vector<uint8_t> golden = {0x00, 0xAC, 0x0E, 0xD6, 0x55, 0x50, 0x0E, 0xA3,
                                         0x5D, 0xD6, 0x72, 0x43, 0x3C, 0x7A, 0x76, 0x35};
    const std::vector<uint8_t> full = KeyFor(u"", Method::Three, 10'240'000);
    EXPECT_EQ(std::vector<uint8_t>(full.begin(), full.begin() + 16), golden);
    CCrc32 crc;
    crc.BuildTable();
    uint32_t value = 0xFFFFFFFFu;
    crc.Update(value, full.data(), full.size());
    EXPECT_EQ(value, 0x80C66471u);

    for (Method method : {Method::Earliest, Method::Zero, Method::One, Method::Two}) {
        const std::vector<uint8_t> key = KeyFor(u"", method, 1'024);
        EXPECT_TRUE(std::equal(key.begin(), key.end(), full.begin())) << "method " << method;
    }
}

TEST(KeyStream, InitKeyResetsThePass) {
    EncDecOption option;
    auto work = KeyedWork(option, Method::Three, 12345);
    work->kind = kCheck;
    work->processedTotal = work->processedInPiece = 99;
    work->bufferFill = 7;
    work->tailFill = 3;
    work->chainToggle = 0;
    work->crcValue = 1;
    InitKey(*work);
    EXPECT_EQ(work->remaining, 12345u);
    EXPECT_EQ(work->processedTotal, 0u);
    EXPECT_EQ(work->processedInPiece, 0u);
    EXPECT_EQ(work->bufferFill, 0u);
    EXPECT_EQ(work->tailFill, 0);
    EXPECT_EQ(work->crcValue, 0xFFFFFFFFu);
    EXPECT_EQ(work->chainToggle, 1);
    EXPECT_EQ(work->strideLeft, 20'480'000u);
    EXPECT_EQ(work->kind, kCheck);
    EXPECT_TRUE(work->crc.HasTable());
}

}  // namespace
}  // namespace varnok
