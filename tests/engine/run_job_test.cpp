#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "EngineRunner.h"
#include "FaultyFiles.h"
#include "TestFiles.h"
#include "job/BatchOptions.h"
#include "job/Naming.h"
#include "job/RunJob.h"
#include "recovery/SideFiles.h"
#include "work/Messages.h"

namespace varnok::test {
namespace {

constexpr uint64_t kSmallestScramble = 20'480'000;

// Every field of the option record, to tell that a job left it as the caller made it.
struct OptionFields {
    std::u16string password;
    Method scrambleMethod;
    int32_t overwrite, sameFolder, findPieces, kind;
    std::u16string outputFolder;

    explicit OptionFields(const EncDecOption& o)
        : password(o.password),
          scrambleMethod(o.scrambleMethod),
          overwrite(o.overwrite),
          sameFolder(o.sameFolder),
          findPieces(o.findPieces),
          kind(o.kind),
          outputFolder(o.outputFolder) {}
    bool operator==(const OptionFields&) const = default;
};

// One runner, one option record per kind, the jobs of a batch one after another: each outcome
// says what the job did, where the file is now, and the record is as the caller built it.
TEST(RunJob, EachOutcomeInOneRecordAndTheOptionUntouched) {
    TempDir dir;
    const std::string file = dir / "a.bin";
    MakeSparseFile(file, kSmallestScramble, RandomBytes(4096, 1), RandomBytes(4096, 2));
    WriteFile(dir / "plain.txt", RandomBytes(100, 3));
    const std::string scrambled = file + U8(kScrambledExtension);

    struct Case {
        const char* what;
        int32_t kind;
        std::string path;
        JobOutcomeCode code;
        std::u16string text;
        std::string pathAfter;
        int systemError;
    };
    const std::u16string method3 = std::u16string(MethodDisplayName(Method::Three));
    const Case cases[] = {
        {"scramble in place", kScramble, file, JobOutcomeCode::Done, msg::kScrambleDone + method3,
         scrambled, 0},
        {"check", kCheck, scrambled, JobOutcomeCode::Done, msg::kCheckDone + method3, scrambled, 0},
        {"restore in place", kRestore, scrambled, JobOutcomeCode::Done, msg::kRestoreDone, file, 0},
        {"check of a file never scrambled", kCheck, dir / "plain.txt", JobOutcomeCode::NotScrambled,
         msg::kNotScrambled, dir / "plain.txt", 0},
        {"restore of a file never scrambled", kRestore, dir / "plain.txt",
         JobOutcomeCode::NotScrambled, msg::kNotScrambled, dir / "plain.txt", 0},
        {"scramble of a file too small", kScramble, dir / "plain.txt", JobOutcomeCode::Failed,
         msg::kWorkFileTooSmall, dir / "plain.txt", 0},
        {"a folder that is not there", kCheck, dir / "none/x.bin", JobOutcomeCode::Failed,
         WithCode(msg::kWorkFileMissing, ENOENT), dir / "none/x.bin", ENOENT},
    };
    JobRunner runner;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const EncDecOption option =
            BuildBatchOption({.kind = c.kind, .password = u"pw", .overwrite = true});
        const OptionFields before(option);
        const JobOutcome outcome = runner.Run(option, U16(c.path), nullptr);
        EXPECT_EQ(outcome.code, c.code);
        EXPECT_EQ(outcome.ok(), c.code == JobOutcomeCode::Done);
        EXPECT_EQ(U8(outcome.text), U8(c.text));
        EXPECT_EQ(U8(outcome.path), c.pathAfter);
        EXPECT_EQ(outcome.systemError, c.systemError);
        EXPECT_TRUE(outcome.notes.empty());
        EXPECT_TRUE(outcome.recoveryText.empty());
        EXPECT_TRUE(OptionFields(option) == before);
    }
}

// One option record for a whole batch, as the front ends keep it: a scramble to a new file,
// then the same record again on the next file, each job as the first.
TEST(RunJob, OneOptionRecordServesEveryFileOfABatch) {
    TempDir dir;
    mkdir((dir / "out").c_str(), 0755);
    for (const char* name : {"x.bin", "y.bin"}) {
        MakeSparseFile(dir / name, kSmallestScramble, RandomBytes(4096, 4), {});
    }
    const EncDecOption option =
        BuildBatchOption({.kind = kScramble, .password = u"pw", .outputFolder = U16(dir / "out")});
    JobRunner runner;
    for (const char* name : {"x.bin", "y.bin"}) {
        SCOPED_TRACE(name);
        const JobOutcome outcome = runner.Run(option, U16(dir / name), nullptr);
        EXPECT_EQ(outcome.code, JobOutcomeCode::Done);
        // A new file: the work file keeps its path.
        EXPECT_EQ(U8(outcome.path), dir / name);
        EXPECT_TRUE(Exists(dir / ("out/" + std::string(name) + ".vnv")));
    }
    EXPECT_EQ(option.kind, kScramble);
}

// The file services a runner is given are the ones its jobs use: a write that fails there fails
// the job, with the system's error number in the outcome.
TEST(RunJob, GivenFileServicesAndTheSystemErrorOfAFailure) {
    TempDir dir;
    const std::string file = dir / "a.bin";
    const Bytes head = RandomBytes(4096, 5);
    MakeSparseFile(file, kSmallestScramble, head, {});
    FaultyFiles faulty(Fault{.kind = OpKind::Write, .k = 1, .persistent = true});
    JobRunner runner(&faulty);
    const EncDecOption option =
        BuildBatchOption({.kind = kScramble, .password = u"pw", .overwrite = true});
    const JobOutcome outcome = runner.Run(option, U16(file), nullptr);
    EXPECT_EQ(outcome.code, JobOutcomeCode::Failed);
    EXPECT_EQ(outcome.systemError, EIO);
    EXPECT_EQ(U8(outcome.path), file);
    EXPECT_GT(faulty.Count(OpKind::Write), 0u);
    EXPECT_EQ(ReadAt(file, 0, head.size()), head);
}

// A side file the job may not trust comes back as a note; the recover command on a file with
// no interrupted job says so and leaves the file where it is.
TEST(RunJob, SideFileNotesAndTheRecoverCommand) {
    TempDir dir;
    const std::string file = dir / "plain.txt";
    WriteFile(file, RandomBytes(100, 6));
    const std::string record = U8(RecordPath(U16(file)));
    ASSERT_EQ(symlink((dir / "elsewhere").c_str(), record.c_str()), 0);
    const EncDecOption option = BuildBatchOption({.kind = kCheck});
    JobRunner runner;

    const JobOutcome checked = runner.Run(option, U16(file), nullptr);
    EXPECT_EQ(checked.code, JobOutcomeCode::NotScrambled);
    ASSERT_EQ(checked.notes.size(), 1u);
    EXPECT_EQ(U8(checked.notes[0].path), record);
    EXPECT_EQ(U8(checked.notes[0].reason), U8(msg::kSideFileIsLink));

    ASSERT_EQ(unlink(record.c_str()), 0);
    const JobOutcome recovered = runner.Recover(option, U16(file), nullptr);
    EXPECT_EQ(recovered.code, JobOutcomeCode::Done);
    EXPECT_EQ(U8(recovered.text), U8(msg::kRecoveryNone));
    EXPECT_EQ(U8(recovered.path), file);
    EXPECT_TRUE(recovered.notes.empty());
}

}  // namespace
}  // namespace varnok::test
