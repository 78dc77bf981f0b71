// The chunked block transforms against the chain rule computed in memory: C1 = P1 ^ K,
// Cj = Pj ^ C(j-1), one Update per block over the unscrambled bytes. The block length is set
// to one that is not a whole number of chunks, so every chunk path is taken, and that spans
// three chunks, so every block is split between the calling thread and the helper.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "EngineRunner.h"
#include "TestFiles.h"
#include "job/Driver.h"
#include "job/Method3.h"
#include "work/BlockTransforms.h"
#include "work/PassKey.h"

namespace varnok {
namespace {

using test::Bytes;

constexpr uint64_t kLength = 700'001;

// A work context keyed for `password` with blocks of kLength bytes, working on `path`.
struct BlockWork {
    EncDecOption option;
    std::unique_ptr<EncDecWork> work = std::make_unique<EncDecWork>();
    platform::FileHandle file;
    CEncDec engine{work.get(), nullptr};

    BlockWork(const std::string& path, const std::u16string& password,
              platform::Access access = platform::Access::ReadWrite) {
        option.password = password;
        work->Clear();
        work->option = &option;
        work->method = Method::Three;
        work->pieceCount = 1;
        SetMethodParams(*work);
        work->blockLength = kLength;
        InitKey(*work);
        file = platform::OpenExisting(test::U16(path), access, platform::Sharing::ReadOnly);
        work->outputHandle = &file;
    }
    Bytes Key() const { return {work->keyBuffer.get(), work->keyBuffer.get() + kLength}; }
};

// The scrambled blocks and the checksum the rule gives for `plain` split into blocks.
struct Chained {
    Bytes scrambled;
    uint32_t checksum = 0xFFFFFFFFu;
};
Chained ChainRule(const Bytes& plain, const Bytes& key) {
    CCrc32 crc;
    crc.BuildTable();
    Chained out{plain, 0xFFFFFFFFu};
    Bytes chain = key;
    for (size_t start = 0; start + kLength <= plain.size(); start += kLength) {
        crc.Update(out.checksum, plain.data() + start, kLength);
        for (size_t i = 0; i < kLength; ++i) {
            chain[i] ^= plain[start + i];
            out.scrambled[start + i] = chain[i];
        }
    }
    return out;
}

TEST(BlockTransforms, ForwardAndBackFollowTheChainRule) {
    test::TempDir dir;
    const std::string path = dir / "blocks.bin";
    const Bytes plain = test::RandomBytes(3 * kLength, 51);
    test::WriteFile(path, plain);
    Chained expected;
    {
        BlockWork scramble(path, u"pw");
        expected = ChainRule(plain, scramble.Key());
        for (int k = 0; k < 3; ++k) {
            ASSERT_EQ(TransformBlockForward(scramble.engine, *scramble.work), 1) << k;
        }
        EXPECT_EQ(scramble.work->crcValue, expected.checksum);
    }
    EXPECT_EQ(test::ReadFile(path), expected.scrambled);

    // Checking restores in memory only; restoring writes the blocks back as they were. Both
    // fold the restored blocks into the same checksum.
    for (const int checkOnly : {1, 0}) {
        BlockWork restore(path, u"pw");
        for (int k = 0; k < 3; ++k) {
            ASSERT_EQ(TransformBlockBack(restore.engine, *restore.work, checkOnly), 1) << k;
        }
        EXPECT_EQ(restore.work->crcValue, expected.checksum) << "checkOnly " << checkOnly;
        EXPECT_EQ(test::ReadFile(path), checkOnly ? expected.scrambled : plain);
    }
}

TEST(BlockTransforms, CheckFromRawChecksumsEqualsRestoringInMemory) {
    test::TempDir dir;
    const std::string path = dir / "blocks.bin";
    // Scrambled with one password, checked with it and with another: the checksum from raw
    // checksums must equal the one of restoring every block, right or wrong.
    const Bytes plain = test::RandomBytes(4 * kLength, 52);
    test::WriteFile(path, ChainRule(plain, BlockWork(path, u"right").Key()).scrambled);
    for (const char16_t* password : {u"right", u"wrong", u""}) {
        BlockWork restored(path, password, platform::Access::Read);
        BlockWork checked(path, password, platform::Access::Read);
        uint32_t previousRaw = RawKeyChecksum(*checked.work);
        for (int k = 0; k < 4; ++k) {
            ASSERT_EQ(TransformBlockBack(restored.engine, *restored.work, 1), 1);
            ASSERT_TRUE(CheckBlockAt(*checked.work, previousRaw));
        }
        EXPECT_EQ(checked.work->crcValue, restored.work->crcValue);
    }
}

TEST(BlockTransforms, ABlockTheFileCannotHoldFailsBeforeAnyWrite) {
    test::TempDir dir;
    const std::string path = dir / "short.bin";
    const Bytes plain = test::RandomBytes(kLength + kLength / 2, 53);
    test::WriteFile(path, plain);
    BlockWork work(path, u"pw");
    ASSERT_EQ(TransformBlockForward(work.engine, *work.work), 1);
    const Bytes afterFirst = test::ReadFile(path);
    EXPECT_EQ(TransformBlockForward(work.engine, *work.work), 0);
    EXPECT_EQ(TransformBlockBack(work.engine, *work.work, 0), 0);
    uint32_t raw = 0;
    EXPECT_FALSE(CheckBlockAt(*work.work, raw));
    EXPECT_EQ(test::ReadFile(path), afterFirst);
}

TEST(BlockTransforms, AFailedHalfFailsTheBlockAndTheHelperGoesOn) {
    test::TempDir dir;
    const std::string path = dir / "held.bin";
    const Bytes plain = test::RandomBytes(2 * kLength, 54);
    test::WriteFile(path, plain);
    // Through a read-only handle both halves fail at their first write: the block fails, the
    // file and the checksum stay as they were.
    BlockWork work(path, u"pw", platform::Access::Read);
    EXPECT_EQ(TransformBlockForward(work.engine, *work.work), 0);
    EXPECT_EQ(work.work->crcValue, 0xFFFFFFFFu);
    EXPECT_EQ(test::ReadFile(path), plain);

    // The same work context, and so the same helper, then scrambles as the rule says.
    work.file.Close();
    platform::FileHandle writable = platform::OpenExisting(
        test::U16(path), platform::Access::ReadWrite, platform::Sharing::ReadOnly);
    InitKey(*work.work);
    work.work->outputHandle = &writable;
    const Chained expected = ChainRule(plain, work.Key());
    for (int k = 0; k < 2; ++k) {
        ASSERT_EQ(TransformBlockForward(work.engine, *work.work), 1) << k;
    }
    EXPECT_EQ(work.work->crcValue, expected.checksum);
    writable.Close();
    EXPECT_EQ(test::ReadFile(path), expected.scrambled);
}

}  // namespace
}  // namespace varnok
