// Jobs that write a new file: the output is written under a hidden temporary name and takes its
// name only once complete, never in place of anything; a job that fails leaves nothing behind,
// so that the next one is not refused for an output that exists.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "EngineRunner.h"
#include "FaultyFiles.h"
#include "Messages.h"
#include "TestFiles.h"
#include "fixtures/CaseStep.h"

namespace varnok::test {
namespace {

struct NewFileJob {
    const char* what;
    int32_t kind;
    bool sameFolder;  // else into the folder "out"
    const char* work;
    const char* output;
};
// A scramble beside the file, a restore into an output folder.
const NewFileJob kJobs[] = {
    {"scramble beside", kScramble, true, "a.bin", "a.bin.vnv"},
    {"restore into a folder", kRestore, false, "s.bin.vnv", "out/s.bin"},
};

class NewOutput : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(mkdir((dir / "out").c_str(), 0755), 0);
        plain = RandomBytes(20'480'999, 71);
        WriteFile(dir / "s.bin", plain);
        ASSERT_EQ(RunJob(dir / "s.bin", {.kind = kScramble}).result, 1);
        scrambled = ReadFile(dir / "s.bin.vnv");
        WriteFile(dir / "a.bin", plain);
    }
    JobSetup JobSetupFor(const NewFileJob& job, platform::FileSystem* files) const {
        return {.kind = job.kind, .overwrite = 0, .sameFolder = job.sameFolder ? 1 : 0,
                .outputFolder = job.sameFolder ? "" : dir / "out", .files = files};
    }
    // The folders hold the work files and nothing else.
    void ExpectNothingWritten(const std::string& what) const {
        std::string found;
        EXPECT_TRUE(FolderHolds(dir.path(), {{"a.bin", &plain}, {"s.bin.vnv", &scrambled}}, found))
            << what << ": " << found;
        EXPECT_TRUE(FolderHolds(dir / "out", {}, found)) << what << ": " << found;
    }

    TempDir dir{MemoryFolder()};
    Bytes plain;
    Bytes scrambled;
};

TEST_F(NewOutput, AFailedJobLeavesNothingAndTheNextOneIsNotRefused) {
    std::remove((dir / "s.bin").c_str());
    for (const NewFileJob& job : kJobs) {
        FaultyFiles counting;
        ASSERT_EQ(RunJob(dir / job.work, JobSetupFor(job, &counting)).result, 1) << job.what;
        std::remove((dir / job.output).c_str());
        // Every sync, move and size change in turn, every fifth write and every 27th read (those
        // of the check that follows a scramble included: its output is removed again).
        for (OpKind kind : kAllOpKinds) {
            const uint64_t every = kind == OpKind::Read ? 27 : kind == OpKind::Write ? 5 : 1;
            const uint64_t step = every * kStep;
            for (uint64_t k = 1; k <= counting.Count(kind); k += step) {
                const std::string what = std::string(job.what) + ", " + Name(kind) + " " +
                                         std::to_string(k) + " fails";
                FaultyFiles faulty(Fault{kind, k, k % 2 ? FaultMode::NoSpace : FaultMode::Eio});
                const JobResult result = RunJob(dir / job.work, JobSetupFor(job, &faulty));
                EXPECT_EQ(result.result, 0) << what;
                EXPECT_EQ(result.ioError, k % 2 ? ENOSPC : EIO) << what;
                ExpectNothingWritten(what);
            }
        }
        const JobResult retry = RunJob(dir / job.work, JobSetupFor(job, nullptr));
        EXPECT_EQ(retry.result, 1) << job.what << ": " << U8(retry.text);
        EXPECT_TRUE(ReadFile(dir / job.output) == (job.kind == kScramble ? scrambled : plain));
        std::remove((dir / job.output).c_str());
    }
}

// A file system under which another program takes the output's name just before the job moves
// its complete output there.
class NameTakenMeanwhile : public platform::SystemFileSystem {
public:
    explicit NameTakenMeanwhile(std::string intruder) : intruder_(std::move(intruder)) {}
    bool MoveNoReplace(const platform::Folder& folder, const std::u16string& from,
                       const std::u16string& to) override {
        if (U8(folder.PathOf(to)) == intruder_) WriteFile(intruder_, Bytes(5, 'x'));
        return SystemFileSystem::MoveNoReplace(folder, from, to);
    }

private:
    std::string intruder_;
};

TEST_F(NewOutput, TheMoveNeverReplacesAFileThatAppearedMeanwhile) {
    std::remove((dir / "s.bin").c_str());
    for (const NewFileJob& job : kJobs) {
        NameTakenMeanwhile files(dir / job.output);
        const JobResult result = RunJob(dir / job.work, JobSetupFor(job, &files));
        EXPECT_EQ(result.result, 0) << job.what;
        EXPECT_EQ(result.text, WithCode(msg::kCannotCreate, EEXIST)) << job.what;
        EXPECT_EQ(ReadFile(dir / job.output), Bytes(5, 'x')) << job.what;
        std::remove((dir / job.output).c_str());
        ExpectNothingWritten(job.what);
    }
}

}  // namespace
}  // namespace varnok::test
