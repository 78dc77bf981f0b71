/*
 * Checks how the last 16 bytes of a file decide its method, and which jobs are refused.
 * ClassifyStamp is given bare stamps, and DetectMethod reads them from real files and from a file
 * in pieces. The refusal table then runs whole jobs through RunJob and compares result, message
 * and files.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "EngineRunner.h"
#include "TestFiles.h"
#include "job/Naming.h"
#include "job/Validation.h"
#include "work/Messages.h"

namespace varnok::test {
namespace {

Bytes Ascii(const std::string& text) { return Bytes(text.begin(), text.end()); }

TEST(Detection, StampTable) {
    struct Case {
        Bytes stamp;
        int expected;
    };
    // Zeros at 3 and 7 fall where UTF-16LE digits have their high bytes, but the other odd
    // positions are not zero, so the stamp fits neither form.
    Bytes someZeros = Ascii("0000ABCDL3000009");
    someZeros[3] = someZeros[7] = 0;
    // The ASCII stamps accepted here are eight upper-case hex digits, an L, a method digit from 0
    // to 3 and a six-digit number. That number is still known at 000009 and counts as newer from
    // 000010. The UTF-16LE stamps hold eight hex digits, which fill all 16 bytes.
    const Case cases[] = {
        {Ascii("0000ABCDL3000009"), static_cast<int>(Method::Three)},
        {Ascii("FFFFFFFFL0000009"), static_cast<int>(Method::Zero)},
        {Ascii("12345678L1000001"), static_cast<int>(Method::One)},
        {Ascii("9ABCDEF0L2000000"), static_cast<int>(Method::Two)},
        {Ascii("0000ABCDL3000010"), kDetectNewerVersion},
        {Ascii("0000ABCDL3999999"), kDetectNewerVersion},
        {Ascii("0000abcdL3000009"), kDetectForeign},  // lower-case digits are not digits here
        {Ascii("0000ABCDL4000009"), kDetectForeign},
        {Ascii("0000ABCDX3000009"), kDetectForeign},
        {Ascii("0000ABCDL300000A"), kDetectForeign},
        {Ascii("0000ABGDL3000009"), kDetectForeign},
        {Utf16LeBytes("0123ABCD"), static_cast<int>(Method::Earliest)},
        {Utf16LeBytes("FFFFFFFF"), static_cast<int>(Method::Earliest)},
        {Utf16LeBytes("0123aBCD"), kDetectForeign},
        {someZeros, kDetectForeign},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(c.stamp.size(), 16u);
        EXPECT_EQ(ClassifyStamp(c.stamp.data()), c.expected)
            << std::string(c.stamp.begin(), c.stamp.end());
    }
}

class DetectionFiles : public ::testing::Test {
protected:
    // Fills in by hand the fields set here after Clear. The option is declared before the work
    // that points to it, so it outlives it, and the path is set before the folder is derived from
    // it.
    int Detect(const std::string& path, int pieceCount) {
        EncDecOption option;
        auto work = std::make_unique<EncDecWork>();
        work->Clear();
        work->option = &option;
        work->workPath = U16(path);
        work->pieceCount = pieceCount;
        work->folder = platform::OpenFolder(FolderOf(work->workPath));
        return DetectMethod(*work);
    }
    TempDir dir;
};

TEST_F(DetectionFiles, ReadsTheLast16BytesOfAFile) {
    Bytes content = RandomBytes(1000, 5);
    const Bytes stamp = Ascii("0000ABCDL1000009");
    content.insert(content.end(), stamp.begin(), stamp.end());
    WriteFile(dir / "a.bin", content);
    EXPECT_EQ(Detect(dir / "a.bin", 1), static_cast<int>(Method::One));

    // One byte short of a stamp gives the same answer as a file that does not exist.
    WriteFile(dir / "short.bin", Bytes(15, '0'));
    EXPECT_EQ(Detect(dir / "short.bin", 1), kDetectUnreadable);
    EXPECT_EQ(Detect(dir / "missing.bin", 1), kDetectUnreadable);
}

// The cut after 11 bytes leaves "0000ABCDL00" at the end of the first piece and "00009" as the
// whole second piece, so neither holds a full stamp. Naming either piece must give the same
// method.
TEST_F(DetectionFiles, StampSplitBetweenTheLastTwoPieces) {
    const Bytes stamp = Ascii("0000ABCDL0000009");
    Bytes first = RandomBytes(100, 6);
    first.insert(first.end(), stamp.begin(), stamp.begin() + 11);
    WriteFile(dir / "m.avi.001", first);
    WriteFile(dir / "m.avi.002", Bytes(stamp.begin() + 11, stamp.end()));  // 5 bytes
    EXPECT_EQ(Detect(dir / "m.avi.002", 2), static_cast<int>(Method::Zero));
    EXPECT_EQ(Detect(dir / "m.avi.001", 2), static_cast<int>(Method::Zero));
}

// Every refusal leaves its own text and every file as it was.
TEST(Validation, RefusalTable) {
    TempDir dir;
    // One byte less than two blocks of 10'240'000 bytes.
    MakeSparseFile(dir / "small.bin", 20'479'999, {}, {});
    WriteFile(dir / "tiny.bin", Bytes(10, 'x'));
    WriteFile(dir / "plain.bin", RandomBytes(5000, 7));
    Bytes newer = RandomBytes(100, 8);
    const Bytes newerStamp = Ascii("0000ABCDL3000010");
    newer.insert(newer.end(), newerStamp.begin(), newerStamp.end());
    WriteFile(dir / "newer.bin", newer);

    struct Case {
        std::string path;
        int32_t kind;
        std::u16string expected;
    };
    // The codes are Linux errno values: 2 is ENOENT for the missing file, 21 is EISDIR for the
    // folder given as a file.
    const Case cases[] = {
        {dir / "missing.bin", kScramble, WithCode(msg::kWorkFileMissing, 2)},
        {dir / "missing.bin", kCheck, WithCode(msg::kWorkFileMissing, 2)},
        {dir.path(), kRestore, WithCode(msg::kWorkFileMissing, 21)},
        {dir / "small.bin", kScramble, msg::kWorkFileTooSmall},
        {dir / "tiny.bin", kCheck, msg::kNotScrambled},
        {dir / "plain.bin", kRestore, msg::kNotScrambled},
        {dir / "newer.bin", kCheck, msg::kNewerVersion},
        {dir / std::string(300, 'x'), kCheck, msg::kPathTooLong},
    };
    for (const Case& c : cases) {
        // The size limit keeps the 20 MB small.bin from being read into memory; only its size is
        // compared, after the loop.
        const Bytes before =
            Exists(c.path) && FileSize(c.path) < 100'000 ? ReadFile(c.path) : Bytes();
        const JobResult job = RunJob(c.path, {.kind = c.kind});
        EXPECT_EQ(job.result, 0) << c.path;
        EXPECT_EQ(U8(job.text), U8(c.expected)) << c.path;
        if (!before.empty()) {
            EXPECT_EQ(ReadFile(c.path), before);
        }
    }
    EXPECT_EQ(FileSize(dir / "small.bin"), 20'479'999u);
    // A refused job must not leave an output file behind either.
    EXPECT_FALSE(Exists(dir / "small.bin.vnv"));
    EXPECT_FALSE(Exists(dir / "tiny_dec.bin"));
}

}  // namespace
}  // namespace varnok::test
