/*
 * Runs whole scramble, check and restore jobs of method 3 on real files in a temporary folder and
 * compares the resulting bytes, file names, progress positions and message texts. The expected
 * scrambled bytes are computed here from the plain content, so an engine that merely undoes its
 * own mistakes would still fail. A typical test scrambles a file, looks at or damages the ".vnv"
 * result, then checks or restores it. Because an existing output name stops a job, the loops
 * delete what one round leaves before the next begins.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "EngineRunner.h"
#include "OlderLayoutWriter.h"
#include "TestFiles.h"
#include "format/Crc32.h"
#include "format/Trailer.h"
#include "job/Driver.h"
#include "work/Messages.h"

namespace varnok::test {
namespace {

// The block length in bytes. The smallest content used here, 20,480,000 bytes, is exactly 2 * L,
// so its head and tail blocks meet without overlapping.
constexpr uint64_t L = 10'240'000;
const std::u16string kScrambleDone = u"변조 완료 (변조방법 : 방법3)";
const std::u16string kCheckDone = u"검사 완료 (변조방법 : 방법3)";
const std::u16string kRestoreDone = u"복원 완료";

// The scrambled form of content with two blocks (N = 1), built independently of the engine.
Bytes ExpectedScrambled(const Bytes& plain, const std::u16string& password) {
    // Bytes outside the two blocks stay as they are in the plain content, so the result starts as
    // a copy and only the blocks are replaced.
    Bytes out = plain;
    Bytes chain = OlderKeyStream(Method::Two, password);  // methods 2 and 3 share the key rule
    CCrc32 crc;
    crc.BuildTable();
    uint32_t value = 0xFFFFFFFFu;
    // Head block first, then tail block: for 20,480,000 bytes the starts are 0 and 10,240,000. The
    // order matters, since both the checksum and the chain carry over from one block to the next.
    // Content shorter than L would make the subtraction wrap around.
    for (uint64_t start : {uint64_t{0}, plain.size() - L}) {
        // The checksum covers the plain bytes, not the scrambled ones, and its running value goes
        // into the record without a final inversion here.
        crc.Update(value, plain.data() + start, L);
        // The chain starts as the key stream and afterwards holds the scrambled block just made.
        // The head is therefore plain XOR key stream, and the tail is plain XOR scrambled head,
        // which ties every tail byte to the head byte at the same place.
        for (uint64_t i = 0; i < L; ++i) chain[i] ^= plain[start + i];
        std::copy(chain.begin(), chain.end(), out.begin() + static_cast<long>(start));
    }
    uint8_t record[kTrailerSize];
    BuildTrailer(value, 1, record);
    out.insert(out.end(), record, record + kTrailerSize);
    return out;
}

TEST(Trailer, RecordBytesAndEndBlockCounts) {
    uint8_t record[kTrailerSize];
    BuildTrailer(0x0000ABCDu, 1, record);
    // The second half of the record is text: eight upper-case hexadecimal digits of the checksum,
    // padded with zeros, then a fixed stamp. In the first half only byte 8 is set, and it holds
    // the number of blocks at each end.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(record) + 16, 16), "0000ABCDL3000009");
    for (int i = 0; i < 16; ++i) EXPECT_EQ(record[i], i == 8 ? 1 : 0) << i;

    // One block at each end for every full 1,024,000,000 bytes, but at least 1 and at most 255. So
    // 2,047,999,999 still gives 1, 261,120,000,000 is 255 times the step, and 262,144,000,000
    // would give 256 but is held at 255, the most the record's single count byte can hold.
    const std::pair<uint64_t, int32_t> counts[] = {
        {20'480'000, 1},        {2'047'999'999, 1},           {2'048'000'000, 2},
        {3'072'000'000, 3},     {261'119'999'999, 254},       {261'120'000'000, 255},
        {262'144'000'000, 255}, {1'000'000'000'000'000, 255},
    };
    for (const auto& [size, n] : counts) EXPECT_EQ(EndBlocksFor(size), n) << size;
}

class Method3 : public ::testing::Test {
protected:
    // Returns the full path, so a test reaches the scrambled file by appending ".vnv". The seed
    // selects the content, and each test uses its own.
    std::string Make(const std::string& name, uint64_t size, uint32_t seed) {
        const std::string path = dir / name;
        WriteFile(path, RandomBytes(size, seed));
        return path;
    }
    TempDir dir;
};

TEST_F(Method3, ScrambledLayoutIsTheChainedXorWithTheRecord) {
    const Bytes plain = RandomBytes(20'480'000, 11);
    // An empty password is a valid key too, and the Hangul one covers characters outside ASCII.
    for (const std::u16string password : {u"", u"pw", u"비밀번호"}) {
        const std::string path = dir / "a.bin";
        WriteFile(path, plain);
        const JobResult job = RunJob(
            path, {.kind = kScramble, .password = password, .overwrite = 0, .sameFolder = 1});
        ASSERT_EQ(job.result, 1) << U8(job.text);
        EXPECT_EQ(job.text, kScrambleDone);
        EXPECT_TRUE(ReadFile(path + ".vnv") == ExpectedScrambled(plain, password)) << U8(password);
        // With overwrite off the job writes a new file, so the source must still hold its plain
        // bytes.
        EXPECT_TRUE(ReadFile(path) == plain);
        // The next password writes to the same name, and a file left there would stop that job.
        std::remove((path + ".vnv").c_str());
    }
}

// Scrambles and restores the same content in place, beside the source and into another folder. One
// setup serves both jobs of a case, with only the kind and, where needed, the output folder
// changed, so the password is sure to match.
TEST_F(Method3, RoundTripInEveryOutputMode) {
    ASSERT_EQ(mkdir((dir / "out").c_str(), 0755), 0);
    const Bytes plain = RandomBytes(20'480'000, 12);
    struct Case {
        int32_t overwrite, sameFolder;
        std::string outputFolder;
        std::string scrambled;  // where the scramble leaves its result
        std::string restored;   // where the restore of that leaves the original
    };
    const Case cases[] = {
        {1, 0, "", "a.bin.vnv", "a.bin"},
        {0, 1, "", "a.bin.vnv", "a.bin"},
        {0, 0, "out", "out/a.bin.vnv", "out/a.bin"},
    };
    for (const Case& c : cases) {
        const std::string work = dir / "a.bin";
        WriteFile(work, plain);
        const std::string folder = c.outputFolder.empty() ? "" : dir / c.outputFolder;
        JobSetup setup{.kind = kScramble,
                       .password = u"pw",
                       .overwrite = c.overwrite,
                       .sameFolder = c.sameFolder,
                       .outputFolder = folder};
        JobResult job = RunJob(work, setup);
        ASSERT_EQ(job.result, 1) << U8(job.text);
        EXPECT_EQ(job.text, kScrambleDone);
        // Scrambling keeps the content's length and adds only the 32-byte record.
        EXPECT_EQ(FileSize(dir / c.scrambled), plain.size() + 32);
        EXPECT_EQ(Exists(work), c.overwrite == 0) << "in place the work file is renamed";
        if (c.overwrite) {
            EXPECT_EQ(job.outputPath, dir / c.scrambled);
        }

        // Restore into the same kind of place: the work file's name must be free again, and the
        // output-folder case restores from out/ back into the test folder.
        std::remove(work.c_str());
        // The scrambled file lies in out/ now, so the restore is pointed at the test folder. Its
        // result lands on the work path, which was deleted just above to free the name.
        if (!c.outputFolder.empty()) setup.outputFolder = dir.path();
        setup.kind = kRestore;
        job = RunJob(dir / c.scrambled, setup);
        ASSERT_EQ(job.result, 1) << U8(job.text);
        EXPECT_EQ(job.text, kRestoreDone);
        const std::string restored = c.outputFolder.empty() ? dir / c.restored : work;
        EXPECT_TRUE(ReadFile(restored) == plain);
        // An in-place restore uses up the scrambled file, while the other modes leave it beside
        // the result.
        EXPECT_EQ(Exists(dir / c.scrambled), c.overwrite == 0);
        std::remove((dir / c.scrambled).c_str());
        std::remove(restored.c_str());
    }
}

TEST_F(Method3, SparseFileOfTwoBlocksAtEachEndInPlace) {
    const uint64_t size = 2'048'000'000;  // N = 2
    const Bytes head = RandomBytes(2 * L, 13);
    const Bytes tail = RandomBytes(2 * L, 14);
    const std::string path = dir / "movie.mkv";
    // Only the four blocks hold random data, 40,960,000 bytes in all. The rest is a hole that
    // reads as zeros, which makes any write to the middle show up.
    MakeSparseFile(path, size, head, tail);

    JobResult job = RunJob(path, {.kind = kScramble, .password = u"x"});
    ASSERT_EQ(job.result, 1) << U8(job.text);
    const std::string scrambled = path + ".vnv";
    EXPECT_EQ(FileSize(scrambled), size + 32);
    // The record begins at the old end of the file, so its count byte lies at size + 8.
    EXPECT_EQ(ReadAt(scrambled, size + 8, 1), Bytes{2});
    EXPECT_NE(ReadAt(scrambled, 0, 4096), Bytes(head.begin(), head.begin() + 4096));
    EXPECT_NE(ReadAt(scrambled, size - 4096, 4096), Bytes(tail.end() - 4096, tail.end()));
    EXPECT_EQ(ReadAt(scrambled, 2 * L, 4096), Bytes(4096, 0));  // the middle is untouched
    // The last 4,096 bytes before the tail blocks. Together with the line above this pins both
    // borders of the middle: a third block at either end would alter these zeros.
    EXPECT_EQ(ReadAt(scrambled, size - 2 * L - 4096, 4096), Bytes(4096, 0));
    // Scramble pass, then check pass: four blocks each, a quarter of the bar per block.
    EXPECT_EQ(job.positions, (std::vector<unsigned>{25, 50, 75, 100, 25, 50, 75, 100}));

    job = RunJob(scrambled, {.kind = kRestore, .password = u"x"});
    ASSERT_EQ(job.result, 1) << U8(job.text);
    EXPECT_EQ(job.outputPath, path);
    EXPECT_EQ(FileSize(path), size);
    EXPECT_TRUE(ReadAt(path, 0, 2 * L) == head);
    EXPECT_TRUE(ReadAt(path, size - 2 * L, 2 * L) == tail);
}

TEST_F(Method3, ProgressPositions) {
    const std::string path = Make("a.bin", 20'480'000, 15);
    JobResult job = RunJob(path, {.kind = kScramble});
    // Two blocks make each step half the bar, and the check pass after the scramble starts the bar
    // again, hence 50 and 100 twice.
    EXPECT_EQ(job.positions, (std::vector<unsigned>{50, 100, 50, 100}));

    job = RunJob(path + ".vnv", {.kind = kRestore, .overwrite = 0, .sameFolder = 1});
    ASSERT_EQ(job.result, 1) << U8(job.text);
    ASSERT_FALSE(job.positions.empty());
    // Check pass (50, 100), then the restore pass into a new file: rising to 100.
    EXPECT_EQ(job.positions[0], 50u);
    EXPECT_EQ(job.positions[1], 100u);
    // The first two positions belong to the check pass and end at 100, so including them would
    // break the order. For the restore only a rising sequence is required, not fixed steps.
    EXPECT_TRUE(std::is_sorted(job.positions.begin() + 2, job.positions.end()));
    EXPECT_EQ(job.positions.back(), 100u);
}

// Scrambles one file, then tries each password or damaged byte on a fresh copy, once as a check
// and once as a restore. A case must pass or fail the same way in both jobs.
TEST_F(Method3, WrongPasswordAndDamageAreRefused) {
    // 30,720,000 bytes: N = 1, head block, one unchanged middle block, tail block.
    const Bytes plain = RandomBytes(30'720'000, 16);
    const std::string original = dir / "orig.bin";
    WriteFile(original, plain);
    ASSERT_EQ(
        RunJob(original, {.kind = kScramble, .password = u"right", .overwrite = 0, .sameFolder = 1})
            .result,
        1);
    const Bytes scrambled = ReadFile(original + ".vnv");
    const uint64_t record = plain.size();
    // A checksum digit that is a letter, to write in lower case.
    uint64_t letter = record + 16;
    while (letter < record + 24 && scrambled[letter] < 'A') ++letter;
    // Digits sort below 'A', so the loop stops at the first of A to F. A checksum made only of
    // digits would have nothing to put in lower case, and the test stops here instead of damaging
    // the wrong byte.
    ASSERT_LT(letter, record + 24) << "this seed gives a checksum without letters";

    struct Case {
        std::string what;
        std::u16string password;
        uint64_t offset;  // byte to change; UINT64_MAX: none
        uint8_t value;
        bool passes;
        std::u16string failure = WithCode(msg::kCheckFailed, 0);
    };
    const Case cases[] = {
        {"right password", u"right", UINT64_MAX, 0, true},
        {"wrong password", u"wrong", UINT64_MAX, 0, false},
        {"empty password", u"", UINT64_MAX, 0, false},
        {"byte in the head block", u"right", 5, 0, false},
        {"byte in the tail block", u"right", record - 1, 0, false},
        {"byte in the middle", u"right", 15'000'000, 0, true},  // not covered by the checksum
        // Lower-case letters are no hexadecimal digits: the file is not recognised at all.
        {"lower-case checksum", u"right", letter, 0, false, msg::kNotScrambled},
        {"count zero", u"right", record + 8, 0, false},
        {"count two", u"right", record + 8, 2, false},
        {"extension flag set", u"right", record, 1, false},
    };
    for (const Case& c : cases) {
        Bytes damaged = scrambled;
        if (c.offset != UINT64_MAX) {
            uint8_t& byte = damaged[c.offset];
            if (c.what == "lower-case checksum") {
                byte = static_cast<uint8_t>(std::tolower(byte));
            } else {
                // A value of 0 in the table means "flip some bits" and not "write zero", so the
                // byte is sure to change whatever it was. The zero count has to be written
                // separately: the true count is 1, and flipping it would give 0x5B.
                byte = c.value == 0 ? static_cast<uint8_t>(byte ^ 0x5A) : c.value;
                if (c.what == "count zero") byte = 0;
            }
        }
        const std::string path = dir / "s.bin.vnv";
        WriteFile(path, damaged);
        const JobResult check = RunJob(path, {.kind = kCheck, .password = c.password});
        EXPECT_EQ(check.result, c.passes ? 1 : 0) << c.what;
        EXPECT_EQ(check.text, c.passes ? kCheckDone : c.failure) << c.what;

        // A restore with a wrong password fails in its check pass and writes nothing.
        const JobResult restore = RunJob(
            path, {.kind = kRestore, .password = c.password, .overwrite = 0, .sameFolder = 1});
        EXPECT_EQ(restore.result, c.passes ? 1 : 0) << c.what;
        EXPECT_EQ(Exists(dir / "s.bin"), c.passes) << c.what;
        // With overwrite off the restore must leave its input alone, whether it passes or fails.
        EXPECT_TRUE(ReadFile(path) == damaged) << c.what;
        // A restored s.bin left here would make the next case fail on the existing name and not on
        // its own damage.
        std::remove((dir / "s.bin").c_str());
    }
}

TEST_F(Method3, CutOrLengthenedFilesFailTheCheck) {
    const std::string path = Make("a.bin", 20'480'000, 17);
    ASSERT_EQ(RunJob(path, {.kind = kScramble}).result, 1);
    const Bytes scrambled = ReadFile(path + ".vnv");
    // One byte is taken out or put in near the start, so the record at the end stays whole while
    // the content before it shifts and changes length.
    for (int delta : {-1, +1}) {
        Bytes changed = scrambled;
        if (delta < 0) {
            changed.erase(changed.begin() + 100);
        } else {
            changed.insert(changed.begin() + 100, 0x77);
        }
        WriteFile(dir / "c.vnv", changed);
        EXPECT_EQ(RunJob(dir / "c.vnv", {.kind = kCheck}).result, 0) << delta;
    }
    // A file that is nothing but the record. It is still recognised as scrambled, so it fails the
    // check with that text and is not reported as an unknown file.
    WriteFile(dir / "short.vnv", Bytes(scrambled.end() - 32, scrambled.end()));
    const JobResult job = RunJob(dir / "short.vnv", {.kind = kCheck});
    EXPECT_EQ(job.text, WithCode(msg::kCheckFailed, 0));
}

TEST_F(Method3, InPlaceRestoreNames) {
    const Bytes plain = RandomBytes(20'480'000, 18);
    // Upper-case extension, and a scrambled file that was renamed afterwards.
    struct Case {
        std::string scrambledName;
        std::string restoredName;
    };
    // The extension is dropped whatever its case and the rest of the name keeps its own. A name
    // without the extension has nothing to drop, so the file is restored under the name it already
    // has.
    const Case cases[] = {{"A.TXT.VNV", "A.TXT"}, {"b.dat", "b.dat"}};
    for (const Case& c : cases) {
        WriteFile(dir / "plain", plain);
        ASSERT_EQ(RunJob(dir / "plain", {.kind = kScramble}).result, 1);
        ASSERT_EQ(rename((dir / "plain.vnv").c_str(), (dir / c.scrambledName).c_str()), 0);
        const JobResult job = RunJob(dir / c.scrambledName, {.kind = kRestore});
        ASSERT_EQ(job.result, 1) << U8(job.text);
        EXPECT_EQ(job.outputPath, dir / c.restoredName);
        EXPECT_TRUE(ReadFile(dir / c.restoredName) == plain);
        std::remove((dir / c.restoredName).c_str());
    }
}

TEST_F(Method3, ExistingTargetStopsTheJobBeforeAnyWrite) {
    const std::string path = Make("a.bin", 20'480'000, 19);
    // Three marker bytes take the output name, so an overwrite or a deletion would show.
    WriteFile(path + ".vnv", Bytes(3, 3));
    JobResult job = RunJob(path, {.kind = kScramble});
    EXPECT_EQ(job.text, msg::kOutputExists);
    EXPECT_EQ(ReadFile(path + ".vnv"), Bytes(3, 3));
    EXPECT_EQ(FileSize(path), 20'480'000u);

    std::remove((path + ".vnv").c_str());
    ASSERT_EQ(RunJob(path, {.kind = kScramble}).result, 1);
    // The in-place scramble freed the original name. A new file of four bytes takes it again,
    // which sets up the same clash for the restore.
    WriteFile(path, Bytes(4, 4));
    const Bytes scrambled = ReadFile(path + ".vnv");
    job = RunJob(path + ".vnv", {.kind = kRestore});
    EXPECT_EQ(job.text, msg::kOutputExists);
    EXPECT_TRUE(ReadFile(path + ".vnv") == scrambled);
    EXPECT_EQ(ReadFile(path), Bytes(4, 4));
}

// Another process holding the file (an exclusive lock on its open file description).
class HeldFile {
public:
    explicit HeldFile(const std::string& path) : fd_(open(path.c_str(), O_RDWR | O_CLOEXEC)) {
        // Zeroed start and length cover the whole file, since a length of 0 reaches to its end.
        // Open file description locks also require the process id field to be 0.
        struct flock lock = {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        // This kind of lock belongs to the open file description, so it conflicts with another
        // open of the file even inside this process. A classic record lock belongs to the process
        // and would not stop the engine here. The call does not wait: when the file is already
        // locked, it fails and locked_ stays false.
        locked_ = fd_ >= 0 && fcntl(fd_, F_OFD_SETLK, &lock) == 0;
    }
    ~HeldFile() {
        if (fd_ >= 0) close(fd_);
    }
    bool locked() const { return locked_; }

private:
    int fd_;
    bool locked_ = false;
};

TEST_F(Method3, FileHeldElsewhereFailsAfterThreeAttempts) {
    const std::string path = Make("a.bin", 20'480'000, 20);
    const Bytes before = ReadFile(path);
    {
        // The lock lasts for this block only. It is gone before the file is read again below.
        HeldFile held(path);
        ASSERT_TRUE(held.locked());
        for (int32_t overwrite : {1, 0}) {
            const JobResult job =
                RunJob(path, {.kind = kScramble, .overwrite = overwrite, .sameFolder = 1});
            EXPECT_EQ(job.result, 0);
            EXPECT_EQ(job.text, WithCode(msg::kCannotOpen, EAGAIN));
        }
    }
    EXPECT_TRUE(ReadFile(path) == before);
    EXPECT_FALSE(Exists(path + ".vnv"));
}

TEST_F(Method3, FailedJobLeavesNoHandleOpenAndTheNextFileStartsClean) {
    const std::string path = Make("a.bin", 20'480'000, 21);
    ASSERT_EQ(RunJob(path, {.kind = kScramble, .password = u"a"}).result, 1);

    // The job is set up by hand and not through RunJob, so the work record can be examined between
    // the failure and the end of the engine. Password "b" does not match the "a" used above, which
    // makes the restore fail.
    EncDecOption option;
    option.kind = kRestore;
    option.findPieces = 1;
    option.overwrite = 1;
    option.scrambleMethod = Method::Three;
    option.password = u"b";
    auto work = std::make_unique<EncDecWork>();
    work->Clear();
    work->option = &option;
    work->workPath = U16(path + ".vnv");
    {
        // The engine's lifetime is the point of this block: the handles are still listed after the
        // failed pass and must be gone once the engine is destroyed. The work record has to
        // outlive the engine, which holds a pointer to it.
        CEncDec engine(work.get(), nullptr);
        EXPECT_EQ(ProcessFile(engine, *work), 0);
        EXPECT_FALSE(work->inputHandles.empty());  // the failed pass left its handles
    }
    EXPECT_TRUE(work->inputHandles.empty());
    HeldFile held(path + ".vnv");  // nothing of the failed job still holds the file
    EXPECT_TRUE(held.locked());

    // Clear drops everything of the previous file, including the option pointer and the checksum
    // table, so whoever reuses the record must set the option and the work path again.
    work->Clear();
    EXPECT_EQ(work->option, nullptr);
    EXPECT_TRUE(work->workPath.empty() && work->outputPath.empty() && work->finalPath.empty());
    EXPECT_TRUE(work->resultText.empty());
    EXPECT_EQ(work->fileSize, 0u);
    EXPECT_EQ(work->method, Method::Zero);
    EXPECT_FALSE(work->crc.HasTable());
}

}  // namespace
}  // namespace varnok::test
