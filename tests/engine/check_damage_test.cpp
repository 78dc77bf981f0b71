// A check takes the checksum of the restored blocks from the scrambled blocks alone; it must
// still notice one changed byte in any of the altered blocks and in the record, and a wrong
// password, over a chain of two blocks at each end.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "EngineRunner.h"
#include "TestFiles.h"
#include "work/JobRecords.h"

namespace varnok::test {
namespace {

constexpr uint64_t kBlock = 10'240'000;
constexpr uint64_t kSize = 2'048'000'000;  // two blocks at each end

void FlipByteAt(const std::string& path, uint64_t offset) {
    const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    uint8_t byte = 0;
    ASSERT_EQ(pread(fd, &byte, 1, static_cast<off_t>(offset)), 1);
    byte ^= 0x01;
    ASSERT_EQ(pwrite(fd, &byte, 1, static_cast<off_t>(offset)), 1);
    close(fd);
}

TEST(CheckDamage, AnyChangedAlteredByteOrRecordFailsTheCheck) {
    TempDir dir;
    const std::string file = dir / "big.bin";
    MakeSparseFile(file, kSize, RandomBytes(2 * kBlock, 61), RandomBytes(2 * kBlock, 62));
    JobSetup scramble;
    scramble.password = u"pw";
    ASSERT_EQ(RunJob(file, scramble).result, 1);
    const std::string scrambled = file + ".vnv";

    JobSetup check;
    check.kind = kCheck;
    check.password = u"pw";
    ASSERT_EQ(RunJob(scrambled, check).result, 1);
    JobSetup wrong = check;
    wrong.password = u"pW";
    EXPECT_EQ(RunJob(scrambled, wrong).result, 0);

    struct Case {
        const char* where;
        uint64_t offset;
        int expected;
    };
    const Case cases[] = {
        {"first head block", 17, 0},
        {"second head block, last byte", 2 * kBlock - 1, 0},
        {"first tail block", kSize - 2 * kBlock + 5, 0},
        {"second tail block", kSize - 1, 0},
        {"record's checksum digits", kSize + 16, 0},
        {"unaltered middle", kSize / 2, 1},
    };
    for (const Case& c : cases) {
        FlipByteAt(scrambled, c.offset);
        EXPECT_EQ(RunJob(scrambled, check).result, c.expected) << c.where;
        FlipByteAt(scrambled, c.offset);
    }
    EXPECT_EQ(RunJob(scrambled, check).result, 1);
}

}  // namespace
}  // namespace varnok::test
