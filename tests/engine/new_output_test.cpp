// Jobs that write a new file: the output is written under a hidden temporary name and takes its
// name only once complete, never in place of anything; a job that fails leaves nothing behind,
// so that the next one is not refused for an output that exists, and a crash at any point
// leaves the output whole under its name or nothing there (the whole output once the job has
// reported its success). The folder the output goes to is
// the one the job opened when it began: a folder swapped in at its path later receives nothing.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "CaseStep.h"
#include "CrashStates.h"
#include "EngineRunner.h"
#include "FaultyFiles.h"
#include "Meddler.h"
#include "TestFiles.h"
#include "platform/Folder.h"
#include "recovery/SideFiles.h"
#include "work/Messages.h"

namespace varnok::test {
namespace {

struct NewFileJob {
    const char* what;
    int32_t kind;
    bool sameFolder;  // else into the folder "out"
    const char* work;
    const char* output;
};
// A scramble and a restore, each beside the file and into an output folder.
const NewFileJob kJobs[] = {
    {"scramble beside", kScramble, true, "a.bin", "a.bin.vnv"},
    {"scramble into a folder", kScramble, false, "a.bin", "out/a.bin.vnv"},
    {"restore beside", kRestore, true, "s.bin.vnv", "s.bin"},
    {"restore into a folder", kRestore, false, "s.bin.vnv", "out/s.bin"},
};

uint64_t IdOf(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 ? static_cast<uint64_t>(st.st_ino) : 0;
}

// Whether `path` is the hidden temporary name of the output `output` (.NAME.varnok-XXXXXX in
// the output's folder), both relative to the same folder.
bool IsTempOutputOf(const std::string& path, const std::string& output) {
    const size_t slash = output.rfind('/') + 1;  // 0 when there is none
    const std::string prefix =
        output.substr(0, slash) + U8(TempOutputPrefix(U16(output.substr(slash))));
    return path.size() == prefix.size() + platform::kUniqueLength &&
           path.compare(0, prefix.size(), prefix) == 0;
}

// The crash points worth trying of a new-file job. Its writes of the output before the
// output's sync all leave a temporary file nobody takes for the output, so only every eighth
// point among them is tried (and in a Debug build every kStep-th of those); every point next to
// another step (the output's creation, size changes, syncs, its move, a folder's sync) and the
// last are always tried.
std::vector<size_t> CrashPointsOfNewFileJob(const std::vector<FileEvent>& events) {
    const auto write = [&](size_t i) { return events[i].type == FileEvent::Type::Write; };
    std::vector<size_t> points;
    for (size_t point = 0; point <= events.size(); ++point) {
        const bool amongWrites =
            point > 0 && point < events.size() && write(point - 1) && write(point);
        if (!amongWrites || point % (8 * kStep) == 0) points.push_back(point);
    }
    return points;
}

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
        return {.kind = job.kind,
                .overwrite = 0,
                .sameFolder = job.sameFolder ? 1 : 0,
                .outputFolder = job.sameFolder ? "" : dir / "out",
                .files = files};
    }
    // The folders hold the work files and nothing else.
    void ExpectNothingWritten(const std::string& what) const {
        std::string found;
        EXPECT_TRUE(FolderHolds(dir.path(), {{"a.bin", &plain}, {"s.bin.vnv", &scrambled}}, found))
            << what << ": " << found;
        EXPECT_TRUE(FolderHolds(dir / "out", {}, found)) << what << ": " << found;
    }

    // The folders hold the work files as they were, the job's output under its name whole or
    // not at all, and nothing else but the output under its temporary name.
    void ExpectNoOutputOrTheWholeOne(const NewFileJob& job, const std::string& what) const {
        std::vector<std::string> names = FileNames(dir.path());
        for (const std::string& name : FileNames(dir / "out")) names.push_back("out/" + name);
        const Bytes& output = job.kind == kScramble ? scrambled : plain;
        const std::map<std::string, const Bytes*> allowed = {
            {"a.bin", &plain}, {"s.bin.vnv", &scrambled}, {job.output, &output}};
        int workFiles = 0;
        for (const std::string& name : names) {
            if (IsTempOutputOf(name, job.output)) continue;
            const auto wanted = allowed.find(name);
            EXPECT_TRUE(wanted != allowed.end() && FileHolds(dir / name, *wanted->second))
                << what << ": " << name << " (" << FileSize(dir / name) << " bytes)";
            workFiles += name != job.output;
        }
        EXPECT_EQ(workFiles, 2) << what;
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
                const std::string what =
                    std::string(job.what) + ", " + Name(kind) + " " + std::to_string(k) + " fails";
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

TEST_F(NewOutput, EveryCrashStateHoldsNoOutputOrTheWholeOne) {
    std::remove((dir / "s.bin").c_str());
    const CrashStates::InitialFile before[] = {{"a.bin", IdOf(dir / "a.bin"), &plain},
                                               {"s.bin.vnv", IdOf(dir / "s.bin.vnv"), &scrambled}};
    for (const NewFileJob& job : kJobs) {
        FaultyFiles recording;
        recording.RecordEvents();
        ASSERT_EQ(RunJob(dir / job.work, JobSetupFor(job, &recording)).result, 1) << job.what;
        const std::vector<FileEvent> events = recording.Events();
        const CrashStates states({std::begin(before), std::end(before)}, events);
        // Each crash point with the writes since the last sync kept or lost unit by unit at
        // random, and all kept or all lost at every eighth point and at the last; each with
        // every set of the unsynced name changes that can be on the disk.
        const size_t last = states.Points() - 1;
        for (const size_t point : CrashPointsOfNewFileJob(events)) {
            for (const double keep : {0.5, 0.0, 1.0}) {
                if (keep != 0.5 && point % 8 != 0 && point != last) continue;
                for (size_t names = 0; names < states.NameStates(point); ++names) {
                    const std::string what = std::string(job.what) + ", crash before event " +
                                             std::to_string(point) + " of " + std::to_string(last) +
                                             ", name state " + std::to_string(names) +
                                             ", keeping " + std::to_string(keep);
                    states.Materialize(point, names, keep, static_cast<uint32_t>(point),
                                       dir.path());
                    ExpectNoOutputOrTheWholeOne(job, what);
                    // The job has reported its success after its last step: from then on the
                    // output is there whatever the crash.
                    if (point == last) {
                        EXPECT_TRUE(Exists(dir / job.output)) << what << ": no output";
                    }
                }
            }
        }
        // The next job begins with the work files alone.
        states.Materialize(0, 0, 0.0, 0, dir.path());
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

// What another user who owns the output folder's parent can put at the folder's path while a
// job runs: a symbolic link to another folder, or another folder.
struct FolderSwap {
    const char* what;
    bool link;
};
const FolderSwap kFolderSwaps[] = {
    {"a link to another folder", true},
    {"another folder", false},
};

TEST_F(NewOutput, AnOutputFolderSwappedMeanwhileReceivesNothing) {
    std::remove((dir / "s.bin").c_str());
    const std::string out = dir / "out";
    const std::string moved = dir / "out.moved";
    const std::string other = dir / "other";
    ASSERT_EQ(mkdir(other.c_str(), 0755), 0);
    const Bytes decoy = RandomBytes(10, 72);
    const FileSet decoys = {{"decoy", &decoy}};
    for (const FolderSwap& swap : kFolderSwaps) {
        for (const NewFileJob& job : kJobs) {
            if (job.sameFolder) continue;
            const std::string outputName = std::string(job.output).substr(4);  // after "out/"
            const Bytes& output = job.kind == kScramble ? scrambled : plain;
            Meddler counting(0, nullptr);
            ASSERT_EQ(RunJob(dir / job.work, JobSetupFor(job, &counting)).result, 1) << job.what;
            std::remove((dir / job.output).c_str());
            // The first step opens the output folder: a swap before it is what the job finds.
            for (uint64_t k = 2; k <= counting.Steps(); k += kStep) {
                const std::string what = std::string(job.what) + ", the output folder swapped " +
                                         "for " + swap.what + " before step " + std::to_string(k);
                ReplaceFolder(other, decoys);
                Meddler files(k, [&](JobOp) {
                    return rename(out.c_str(), moved.c_str()) == 0 &&
                           (swap.link ? symlink("other", out.c_str())
                                      : rename(other.c_str(), out.c_str())) == 0;
                });
                const JobResult result = RunJob(dir / job.work, JobSetupFor(job, &files));
                ASSERT_NE(files.ActedAt(), 0u) << what;
                // The other folder, wherever it stands now, holds what it held; the output is in
                // the folder the job opened, or the job failed and left nothing there.
                std::string found;
                EXPECT_TRUE(FolderHolds(swap.link ? other : out, decoys, found))
                    << what << ": " << found;
                const FileSet written =
                    result.result == 1 ? FileSet{{outputName, &output}} : FileSet{};
                EXPECT_TRUE(FolderHolds(moved, written, found))
                    << what << " (" << U8(result.text) << "): " << found;

                ASSERT_EQ(swap.link ? unlink(out.c_str()) : rename(out.c_str(), other.c_str()), 0);
                ASSERT_EQ(rename(moved.c_str(), out.c_str()), 0);
                ReplaceFolder(out, {});
                ExpectNothingWritten(what);
            }
        }
    }
}

}  // namespace
}  // namespace varnok::test
