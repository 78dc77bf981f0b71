// varnok-cli and interrupted jobs: the recover command's lines, the note other commands leave on
// standard error when they finished an interrupted job first, and the system's reason for a
// failed write; the notes on side files left alone, one line each.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>

#include "CliProcess.h"
#include "EngineRunner.h"
#include "FaultyFiles.h"
#include "OutputQuoting.h"
#include "SmallDisk.h"
#include "TestFiles.h"
#include "job/Validation.h"
#include "recovery/SideFiles.h"
#include "work/Messages.h"

namespace varnok::test {
namespace {

constexpr uint64_t kSmallest = 20'480'000;
const std::string kRolledBack = "중단된 작업을 되돌렸습니다.";
const std::string kFinished = "중단된 작업을 마쳤습니다.";
const std::string kNothing = "중단된 작업이 없습니다.";
const std::string kWrongPassword =
    "중단된 작업을 복구할 수 없습니다.(틀린 비밀번호이거나 손상된 파일)";

// Leaves `path` in the middle of an in-place scramble with the password "pw": every write from
// the twentieth on failed, so the job could not even roll back.
void Interrupt(const std::string& path) {
    FaultyFiles failing(Fault{OpKind::Write, 20, FaultMode::Eio, true});
    ASSERT_EQ(RunJob(path, {.kind = kScramble, .password = u"pw", .files = &failing}).result, 0);
}

// Finishes every job but never removes anything, so a job that succeeds leaves its record.
class RecordsStay : public platform::SystemFileSystem {
public:
    bool Remove(const platform::Folder&, const std::u16string&) override { return false; }
};

TEST(CliRecover, SaysWhatItDidForEachFile) {
    TempDir dir;
    const std::string file = dir / "a.bin";
    const Bytes content = RandomBytes(kSmallest, 91);
    WriteFile(file, content);
    WriteFile(dir / "pw", Bytes{'p', 'w', '\n'});
    WriteFile(dir / "wrong", Bytes{'x', '\n'});
    Interrupt(file);
    ASSERT_NE(ReadFile(file), content);

    CliRun run = RunCli({"recover", "--password-file", dir / "wrong", file});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, ResultLine("failed", kWrongPassword, file));
    run = RunCli({"recover", "--password-file", dir / "pw", file, file});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, ResultLine("ok", kRolledBack, file) + ResultLine("ok", kNothing, file));
    EXPECT_EQ(ReadFile(file), content);

    // A job that finished all but removing its record: recover finds the file under its new
    // name, given either name.
    RecordsStay keeping;
    ASSERT_EQ(RunJob(file, {.kind = kScramble, .files = &keeping}).result, 1);
    run = RunCli({"recover", file});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, ResultLine("ok", kFinished, file + ".vnv"));
    run = RunCli({"recover", dir / "none"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, ResultLine("failed", "작업파일이 없거나 파일이 아닙니다.(2)", dir / "none"));
    EXPECT_NE(RunCli({"--help"}).out.find("  recover "), std::string::npos);
}

TEST(CliRecover, EveryCommandFinishesAnInterruptedJobFirstAndSaysSo) {
    TempDir dir;
    const std::string file = dir / "a.bin";
    const Bytes content = RandomBytes(kSmallest, 92);
    WriteFile(file, content);
    WriteFile(dir / "pw", Bytes{'p', 'w', '\n'});
    Interrupt(file);
    // Without the job's password nothing is changed and the command is refused.
    CliRun run = RunCli({"scramble", file});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, ResultLine("failed", kWrongPassword, file));
    run = RunCli({"scramble", "--password-file", dir / "pw", file});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, ResultLine("ok", "변조 완료 (변조방법 : 방법3)", file + ".vnv"));
    EXPECT_EQ(run.err, "varnok-cli: " + file + ": " + kRolledBack + "\n");
    run = RunCli({"restore", "--password-file", dir / "pw", file + ".vnv"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(ReadFile(file), content);
}

TEST(CliRecover, AFailedWriteGivesTheSystemsReason) {
    SmallDisk disk(32 * 1024 * 1024);
    if (!disk.usable()) GTEST_SKIP() << "skipped: " << disk.why();
    const std::string file = disk / "a.bin";
    WriteFile(file, RandomBytes(kSmallest, 93));
    disk.LeaveFree(1024 * 1024);
    const CliRun run = RunCli({"scramble", "--same-folder", file});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, ResultLine("failed", "변조가 실패하였습니다.(0)", file));
    EXPECT_EQ(run.err, "varnok-cli: " + file + ": No space left on device\n");
    EXPECT_FALSE(Exists(file + ".vnv"));
}

// A note names the side file it is about the way every printed path is named: quoted, so that a
// newline in the name never splits the note's line.
TEST(CliRecover, ANoteOnASideFileLeftAloneIsOneLineWithItsPathQuoted) {
    TempDir dir;
    const std::string work = dir / "a\nb.bin";
    MakeSparseFile(work, kMinScrambleSize, RandomBytes(4096, 15), RandomBytes(4096, 16));
    // A folder under the record's name: the job keeps its record under a name of its own.
    const std::string record = U8(RecordPath(U16(work)));
    ASSERT_NE(record.find('\n'), std::string::npos);
    ASSERT_EQ(mkdir(record.c_str(), 0700), 0);
    const CliRun run = RunCli({"scramble", work});
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_EQ(run.err, "varnok-cli: " + console::QuoteForOutput(record) + ": " +
                           U8(msg::kSideFileNotRegular) + "\n");
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
}

}  // namespace
}  // namespace varnok::test
