// Guards the bytes every job writes. The digests below were taken from the straightforward
// engine (whole-file copy through user space, byte-table checksum, byte-by-byte XOR, the key
// stream built byte by byte) before any of it was made faster: a faster path must write exactly
// what that one wrote, in every output mode, for the default key and for passwords.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "EngineRunner.h"
#include "TestFiles.h"
#include "work/JobRecords.h"

namespace varnok::test {
namespace {

constexpr uint64_t kBlock = 10'240'000;
// Digests cover this much at each end of a file: all of a small file, and three blocks at each
// end of a large one (more than the two altered blocks, so a block written one block off shows).
constexpr uint64_t kDigestWindow = 3 * kBlock;

// A 64-bit FNV-1a over 8-byte little-endian words, then the remaining bytes. Not for security:
// it only has to tell two outputs apart.
uint64_t Fnv(uint64_t hash, const Bytes& bytes) {
    constexpr uint64_t kPrime = 0x100000001B3ull;
    size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        uint64_t word;
        std::memcpy(&word, bytes.data() + i, 8);
        hash = (hash ^ word) * kPrime;
    }
    for (; i < bytes.size(); ++i) hash = (hash ^ bytes[i]) * kPrime;
    return hash;
}

// The file's size and the bytes of its first and last kDigestWindow bytes.
uint64_t Digest(const std::string& path) {
    const uint64_t size = FileSize(path);
    const uint64_t window = size < kDigestWindow ? size : kDigestWindow;
    uint64_t hash = 0xCBF29CE484222325ull ^ size;
    hash = Fnv(hash, ReadAt(path, 0, window));
    hash = Fnv(hash, ReadAt(path, size - window, window));
    return hash;
}

enum class Mode { InPlace, SameFolder, OutputFolder };

JobSetup SetupFor(int32_t kind, const std::u16string& password, Mode mode,
                  const std::string& outputFolder) {
    JobSetup setup;
    setup.kind = kind;
    setup.password = password;
    setup.overwrite = mode == Mode::InPlace ? 1 : 0;
    setup.sameFolder = mode == Mode::SameFolder ? 1 : 0;
    if (mode == Mode::OutputFolder) setup.outputFolder = outputFolder;
    return setup;
}

// Where a job in `mode` on `folder`/`name` leaves its output.
std::string OutputOf(const TempDir& dir, const std::string& folder, const std::string& name,
                     Mode mode) {
    return mode == Mode::OutputFolder ? dir / ("out-" + folder) + "/" + name
                                      : dir / folder + "/" + name;
}

// A work file of `size` bytes: random throughout, or (for sizes only a sparse file can afford)
// random in the three blocks at each end and holes between.
void MakeWorkFile(const std::string& path, uint64_t size, uint32_t seed) {
    if (size <= 2 * kDigestWindow) {
        WriteFile(path, RandomBytes(static_cast<size_t>(size), seed));
    } else {
        MakeSparseFile(path, size, RandomBytes(kDigestWindow, seed),
                       RandomBytes(kDigestWindow, seed + 1));
    }
}

struct GuardCase {
    uint64_t size;
    std::u16string password;
    Mode scrambleMode;
    Mode restoreMode;
    uint64_t scrambledDigest;  // taken from the straightforward engine
};

// Sizes: the smallest file (head and tail blocks meet), one with an unaligned middle, and one
// with two blocks at each end. Passwords: the default key, one character (a 3-byte cycle), a
// Korean one with a character above U+FFFF, and the longest (63 units, a 127-byte cycle).
const std::u16string kLongest(63, u'z');
const GuardCase kCases[] = {
    {20'480'000, u"", Mode::InPlace, Mode::InPlace, 0x301da564e428fa05ull},
    {20'480'000, u"A", Mode::SameFolder, Mode::OutputFolder, 0x6fdde207ab5692c9ull},
    {25'000'003, u"", Mode::OutputFolder, Mode::SameFolder, 0x864c9474bc5ae55eull},
    {25'000'003, u"비밀\U0001F600", Mode::InPlace, Mode::SameFolder, 0x7b0a4721da77d89cull},
    {25'000'003, kLongest, Mode::SameFolder, Mode::InPlace, 0x5dcccb4783bc7a26ull},
    {2'048'000'000, u"", Mode::InPlace, Mode::OutputFolder, 0xf6438f9afcd80a27ull},
    {2'048'000'000, u"pw", Mode::SameFolder, Mode::InPlace, 0x1556b00b94b8c8c6ull},
};

TEST(OutputGuard, ScrambleCheckRestoreWriteTheSameBytesInEveryMode) {
    uint32_t seed = 100;
    for (const GuardCase& c : kCases) {
        SCOPED_TRACE("size " + std::to_string(c.size) + ", password " + U8(c.password) +
                     ", modes " + std::to_string(static_cast<int>(c.scrambleMode)) + "/" +
                     std::to_string(static_cast<int>(c.restoreMode)));
        TempDir dir;
        for (const char* folder : {"s", "out-s", "r", "out-r"}) {
            std::filesystem::create_directory(dir / folder);
        }
        const std::string original = dir / "s/a.bin";
        MakeWorkFile(original, c.size, seed++);
        const uint64_t originalDigest = Digest(original);

        const JobResult scrambled =
            RunJob(original, SetupFor(kScramble, c.password, c.scrambleMode, dir / "out-s"));
        ASSERT_EQ(scrambled.result, 1) << U8(scrambled.text);
        const std::string scrambledPath = OutputOf(dir, "s", "a.bin.vnv", c.scrambleMode);
        EXPECT_EQ(FileSize(scrambledPath), c.size + 32);
        const uint64_t scrambledDigest = Digest(scrambledPath);
        EXPECT_EQ(scrambledDigest, c.scrambledDigest) << "digest 0x" << std::hex << scrambledDigest;
        if (c.scrambleMode != Mode::InPlace) {
            EXPECT_EQ(Digest(original), originalDigest);
        }

        const JobResult checked = RunJob(scrambledPath, SetupFor(kCheck, c.password, {}, ""));
        EXPECT_EQ(checked.result, 1) << U8(checked.text);
        EXPECT_EQ(Digest(scrambledPath), scrambledDigest);

        // Restore from a folder of its own, so that the restored name is free in every mode.
        const std::string toRestore = dir / "r/a.bin.vnv";
        std::filesystem::rename(scrambledPath, toRestore);
        const JobResult restored =
            RunJob(toRestore, SetupFor(kRestore, c.password, c.restoreMode, dir / "out-r"));
        ASSERT_EQ(restored.result, 1) << U8(restored.text);
        const std::string restoredPath = OutputOf(dir, "r", "a.bin", c.restoreMode);
        EXPECT_EQ(FileSize(restoredPath), c.size);
        EXPECT_EQ(Digest(restoredPath), originalDigest);
        if (c.restoreMode != Mode::InPlace) {
            EXPECT_EQ(Digest(toRestore), scrambledDigest);
        }
    }
}

TEST(OutputGuard, WholeSmallFileRestoresByteForByte) {
    // The digests read the whole of a small file; this compares every byte once more, so a
    // fault that a digest could hide cannot hide here.
    TempDir dir;
    const std::string file = dir / "a.bin";
    const Bytes content = RandomBytes(25'000'003, 7);
    WriteFile(file, content);
    JobSetup scramble = SetupFor(kScramble, u"x", Mode::SameFolder, "");
    ASSERT_EQ(RunJob(file, scramble).result, 1);
    std::filesystem::rename(file, dir / "kept.bin");
    const JobSetup restore = SetupFor(kRestore, u"x", Mode::SameFolder, "");
    ASSERT_EQ(RunJob(dir / "a.bin.vnv", restore).result, 1);
    EXPECT_EQ(ReadFile(file), content);
}

// Splits the positions of a job into its passes: a pass ends when the position falls again.
std::vector<std::vector<unsigned>> Passes(const std::vector<unsigned>& positions) {
    std::vector<std::vector<unsigned>> passes;
    for (size_t i = 0; i < positions.size(); ++i) {
        if (i == 0 || positions[i] < positions[i - 1]) passes.emplace_back();
        passes.back().push_back(positions[i]);
    }
    return passes;
}

TEST(OutputGuard, ProgressRisesToOneHundredInEveryPassOfEveryMode) {
    struct Case {
        int32_t kind;
        Mode mode;
    };
    const Case cases[] = {
        {kScramble, Mode::InPlace}, {kScramble, Mode::SameFolder}, {kScramble, Mode::OutputFolder},
        {kRestore, Mode::InPlace},  {kRestore, Mode::SameFolder},  {kRestore, Mode::OutputFolder},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.kind) + ", mode " +
                     std::to_string(static_cast<int>(c.mode)));
        TempDir dir;
        std::filesystem::create_directory(dir / "out");
        std::filesystem::create_directory(dir / "s");
        const std::string file = dir / "s/a.bin";
        WriteFile(file, RandomBytes(25'000'003, 3));
        std::string work = file;
        if (c.kind == kRestore) {
            ASSERT_EQ(RunJob(file, SetupFor(kScramble, u"", Mode::InPlace, "")).result, 1);
            work = file + ".vnv";
        }
        const JobResult job = RunJob(work, SetupFor(c.kind, u"", c.mode, dir / "out"));
        ASSERT_EQ(job.result, 1) << U8(job.text);
        const auto passes = Passes(job.positions);
        ASSERT_EQ(passes.size(), 2u);
        for (const auto& pass : passes) EXPECT_EQ(pass.back(), 100u);
        if (c.mode == Mode::InPlace) {
            // In place every pass has one block at each end, half of the bar each.
            EXPECT_EQ(job.positions, (std::vector<unsigned>{50, 100, 50, 100}));
        }
    }
}

}  // namespace
}  // namespace varnok::test
