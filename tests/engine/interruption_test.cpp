// In-place jobs interrupted at every point: every operation of every kind failing in turn, every
// state a crash could leave on the disk, and a real process killed at every write. After each,
// the file must be exactly as before the job under its old name or exactly as the finished job
// leaves it under its new name, nothing else may be in its folder once the next job has run,
// and the result reported must say which.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <string>

#include "CaseStep.h"
#include "CrashStates.h"
#include "EngineRunner.h"
#include "FaultyFiles.h"
#include "InPlaceScenarios.h"
#include "Process.h"
#include "TestFiles.h"
#include "work/Messages.h"

namespace varnok::test {
namespace {

uint64_t IdOf(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 ? static_cast<uint64_t>(st.st_ino) : 0;
}

class Interruption : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override { scenario = MakeInPlaceScenario(GetParam()); }

    std::string Work() const { return dir / scenario.workName; }
    std::string Final() const { return dir / scenario.finalName; }
    FileSet Before() const { return {{scenario.workName, &scenario.before}}; }
    FileSet After() const { return {{scenario.finalName, &scenario.after}}; }
    bool Scramble() const { return scenario.kind == kScramble; }

    JobSetup JobSetupFor(platform::FileSystem* files, int32_t kind) const {
        JobSetup setup;
        setup.kind = kind;
        setup.password = scenario.password;
        setup.files = files;
        return setup;
    }
    JobResult Job(platform::FileSystem* files) const {
        return RunJob(Work(), JobSetupFor(files, scenario.kind));
    }
    // The next job on the file, under whichever of its two names it has: the recover command
    // (every job begins as it does).
    JobResult NextJob() const {
        return RunRecover(Exists(Work()) ? Work() : Final(), JobSetupFor(nullptr, kCheck));
    }

    // The folder holds the file before the job (false) or after it (true), and nothing else.
    void ExpectState(bool after, const std::string& when) const {
        std::string found;
        EXPECT_TRUE(FolderHolds(dir.path(), after ? After() : Before(), found))
            << when << ": expected the file " << (after ? "after" : "before") << " the job, found "
            << found;
    }
    // Whether the folder holds the file after the job; fails unless it holds it before or
    // after the job, and nothing else.
    bool ExpectBeforeOrAfter(const std::string& when) const {
        std::string found;
        const bool after = FolderHolds(dir.path(), After(), found);
        EXPECT_TRUE(after || FolderHolds(dir.path(), Before(), found))
            << when << ": found " << found;
        return after;
    }

    TempDir dir{MemoryFolder()};
    InPlaceScenario scenario;
};

INSTANTIATE_TEST_SUITE_P(InPlaceJobs, Interruption, ::testing::ValuesIn(InPlaceScenarioNames()),
                         [](const auto& info) { return info.param; });

TEST_P(Interruption, EveryFailingOperationLeavesTheFileAsItWas) {
    ReplaceFolder(dir.path(), Before());
    FaultyFiles counting;
    const JobResult clean = Job(&counting);
    ASSERT_EQ(clean.result, 1) << U8(clean.text);
    ExpectState(true, "undisturbed");

    const FaultMode modes[] = {FaultMode::Eio, FaultMode::NoSpace, FaultMode::Short};
    bool before = false;
    for (OpKind kind : kAllOpKinds) {
        for (uint64_t k = 1; k <= counting.Count(kind); k += kStep) {
            const uint64_t turn = k + static_cast<uint64_t>(kind);
            const Fault fault{kind, k, modes[turn % 3], turn / 3 % 2 == 1};
            const bool transfers = kind == OpKind::Read || kind == OpKind::Write;
            const int code = fault.mode == FaultMode::NoSpace              ? ENOSPC
                             : fault.mode == FaultMode::Short && transfers ? 0
                                                                           : EIO;
            const std::string what = std::string(Name(kind)) + " " + std::to_string(k) +
                                     (fault.persistent ? " and every later one" : " once") +
                                     " (code " + std::to_string(code) + ")";
            // The folder holds the file before the job already when the last case ended so.
            if (!before) ReplaceFolder(dir.path(), Before());
            FaultyFiles faulty(fault);
            const JobResult job = Job(&faulty);
            // A failure the job can do without (the recovery record started during the check
            // before a restore, which the restore then makes itself) leaves it finished.
            const bool done = job.result == 1;
            if (done) {
                EXPECT_EQ(job.text, clean.text) << what;
            } else {
                // The job's own failure text; a read may also fail the check pass.
                const std::u16string own =
                    WithCode(Scramble() ? msg::kScrambleFailed : msg::kRestoreFailed, 0);
                EXPECT_TRUE(job.text == own ||
                            (kind == OpKind::Read && job.text == WithCode(msg::kCheckFailed, 0)))
                    << what << ": " << U8(job.text);
                EXPECT_EQ(job.ioError, code) << what;
            }
            // A job that sees its error rolls back at once; only an error that stays keeps it
            // from finishing that, and the next job does it.
            if (!fault.persistent || done) ExpectState(done, what + ", right after the job");
            // The next job on the file finishes what the failed one could not; after a
            // passing error there is nothing left to finish.
            const JobResult next = NextJob();
            if (fault.persistent && !done) {
                ExpectState(false, what + ", after the next job (" + U8(next.text) + ")");
            } else {
                EXPECT_TRUE(next.recoveryText.empty()) << what;
            }
            before = !done && !::testing::Test::HasFailure();
        }
    }
}

TEST_P(Interruption, EveryCrashStateIsRecovered) {
    ReplaceFolder(dir.path(), Before());
    const uint64_t id = IdOf(Work());
    FaultyFiles recording;
    recording.RecordEvents();
    ASSERT_EQ(Job(&recording).result, 1);
    const CrashStates states({{scenario.workName, id, &scenario.before}}, recording.Events());
    // Each crash point once with every write since the last sync kept or lost unit by unit at
    // random, and with all of them kept or all lost at every eighth point and at the last;
    // each of these with every set of the name changes since the folder's last sync that can
    // be on the disk.
    const size_t last = states.Points() - 1;
    for (const size_t point : CrashPointsToTry(states.Points())) {
        for (const double keep : {0.5, 0.0, 1.0}) {
            if (keep != 0.5 && point % 8 != 0 && point != last) continue;
            for (size_t names = 0; names < states.NameStates(point); ++names) {
                const std::string what =
                    "crash before event " + std::to_string(point) + " of " + std::to_string(last) +
                    ", name state " + std::to_string(names) + ", keeping " + std::to_string(keep);
                states.Materialize(point, names, keep, static_cast<uint32_t>(point), dir.path());
                const JobResult recovered =
                    RunRecover(Exists(Work()) ? Work() : Final(), JobSetupFor(nullptr, kCheck));
                EXPECT_EQ(recovered.result, 1) << what << ": " << U8(recovered.text);
                const bool after = ExpectBeforeOrAfter(what);
                const std::u16string done =
                    after ? msg::kRecoveryFinished : msg::kRecoveryRolledBack;
                EXPECT_TRUE(recovered.text == done || recovered.text == msg::kRecoveryNone)
                    << what << ": " << U8(recovered.text);
            }
        }
    }
}

// A cut of the file to a shorter size, caught by a power cut half done: ext4, xfs and btrfs zero
// the rest of the new last block when the size changes, and that zeroing is a data write that
// may reach the disk before the new size does (ext4's ordered mode writes it out first). The
// disk then holds the old size with zeros where the cut-off bytes began; seen on ext4 with its
// writes replayed at each flush. Every shortening of the job is caught so, with all the job's
// writes before it on the disk.
TEST_P(Interruption, ACutWhoseZeroingReachedTheDiskBeforeItsSizeIsRecovered) {
    ReplaceFolder(dir.path(), Before());
    const uint64_t id = IdOf(Work());
    FaultyFiles recording;
    recording.RecordEvents();
    ASSERT_EQ(Job(&recording).result, 1);
    const std::vector<FileEvent> events = recording.Events();
    const CrashStates states({{scenario.workName, id, &scenario.before}}, events);
    constexpr uint64_t kFileSystemBlock = 4096;
    int cuts = 0;
    for (size_t point = 0; point < events.size(); ++point) {
        const FileEvent& cut = events[point];
        if (cut.type != FileEvent::Type::Truncate) continue;
        for (size_t names = 0; names < states.NameStates(point); ++names) {
            states.Materialize(point, names, 1.0, 0, dir.path());
            const std::string path = Exists(Work()) ? Work() : Final();
            Bytes bytes = ReadFile(path);
            if (cut.offset >= bytes.size()) continue;
            ++cuts;
            const uint64_t zeroedTo = std::min<uint64_t>(
                bytes.size(), (cut.offset / kFileSystemBlock + 1) * kFileSystemBlock);
            std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(cut.offset),
                      bytes.begin() + static_cast<std::ptrdiff_t>(zeroedTo), 0);
            WriteInPlace(path, bytes);
            const std::string what = "the cut to " + std::to_string(cut.offset) + " bytes (event " +
                                     std::to_string(point) + "), name state " +
                                     std::to_string(names);
            const JobResult recovered = RunRecover(path, JobSetupFor(nullptr, kCheck));
            EXPECT_EQ(recovered.result, 1) << what << ": " << U8(recovered.text);
            ExpectBeforeOrAfter(what);
        }
    }
    if (cuts == 0) GTEST_SKIP() << "the job cuts nothing off its file";
}

TEST_P(Interruption, AProcessKilledAtEveryWriteIsRecoveredByTheNextJob) {
    ReplaceFolder(dir.path(), Before());
    FaultyFiles counting;
    ASSERT_EQ(Job(&counting).result, 1);
    const uint64_t writes = counting.Count(OpKind::Write);
    for (uint64_t n = 1; n <= writes; n += kStep) {
        const std::string what =
            "killed after write " + std::to_string(n) + " of " + std::to_string(writes);
        ReplaceFolder(dir.path(), Before());
        const int status =
            RunKilledChild(KILL_CHILD_BINARY, scenario.kind, n, Work(), scenario.password);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << what;
        const JobResult next = NextJob();
        const bool after = ExpectBeforeOrAfter(what);
        const std::u16string done = after ? msg::kRecoveryFinished : msg::kRecoveryRolledBack;
        EXPECT_TRUE(next.recoveryText == done || next.recoveryText.empty()) << what;
    }
}

}  // namespace
}  // namespace varnok::test
