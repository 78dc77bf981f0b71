// What other programs may do while an in-place job runs, tried before every step of the job
// through the file-service layer (Meddler.h): the job's folder swapped for a symbolic link to
// another folder, another file put under the work file's name (an editor's save), bytes
// appended to the file; and bytes of a block rewritten between a restore's check pass and its
// writing pass, or as the job begins its recovery record. The job works only on the folder and the
// file it checked, or fails and says that another program changed the file; nothing another program
// wrote is lost, and nothing outside the job's folder is touched.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <tuple>
#include <utility>

#include "CaseStep.h"
#include "EngineRunner.h"
#include "InPlaceScenarios.h"
#include "Meddler.h"
#include "TestFiles.h"
#include "recovery/SideFiles.h"
#include "work/Messages.h"

namespace varnok::test {
namespace {

uint64_t IdOf(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 ? static_cast<uint64_t>(st.st_ino) : 0;
}

bool IsLink(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// Whether the folder holds a finished recovery record (the job is past its first step and
// before its last).
bool HoldsRecord(const std::string& folder) {
    for (const auto& [name, bytes] : Snapshot(folder)) {
        if (CarriesRecordSuffix(U16(name)) && !name.ends_with(U8(kTempSuffix))) return true;
    }
    return false;
}

Bytes Joined(const Bytes& first, const Bytes& second) {
    Bytes joined = first;
    joined.insert(joined.end(), second.begin(), second.end());
    return joined;
}

class OtherPrograms : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        scenario = MakeInPlaceScenario(GetParam());
        mkdir(Folder().c_str(), 0700);
        mkdir((root / "other").c_str(), 0700);
        // A file the job could work on all the same, under the work file's name.
        decoys = {{scenario.workName, &scenario.before}};
    }

    std::string Folder() const { return root / "d"; }
    std::string Work() const { return Folder() + "/" + scenario.workName; }
    FileSet Before() const { return {{scenario.workName, &scenario.before}}; }
    FileSet After() const { return {{scenario.finalName, &scenario.after}}; }

    // The job's folder back in its place with the file before the job in it.
    void Reset() {
        if (IsLink(Folder())) {
            ASSERT_EQ(unlink(Folder().c_str()), 0);
            ASSERT_EQ(rename((root / "d.moved").c_str(), Folder().c_str()), 0);
        }
        ReplaceFolder(Folder(), Before());
        ReplaceFolder(root / "other", decoys);
        workId = IdOf(Work());
    }

    JobResult Job(Meddler& files) const {
        return RunJob(Work(),
                      {.kind = scenario.kind, .password = scenario.password, .files = &files});
    }

    // The steps of the job when nobody interferes.
    uint64_t CountSteps() {
        Reset();
        Meddler counting(0, nullptr);
        const JobResult clean = Job(counting);
        EXPECT_EQ(clean.result, 1) << U8(clean.text);
        return counting.Steps();
    }

    // Whether the job is under way on its own file: its record is in place and the work file
    // still has its name.
    bool UnderWay() const { return HoldsRecord(Folder()) && IdOf(Work()) == workId; }

    // Nothing in the other folder was touched.
    void ExpectOtherUntouched(const std::string& what) const {
        std::string found;
        EXPECT_TRUE(FolderHolds(root / "other", decoys, found)) << what << ": found " << found;
    }
    void ExpectHolds(const std::string& folder, const FileSet& files,
                     const std::string& what) const {
        std::string found;
        EXPECT_TRUE(FolderHolds(folder, files, found)) << what << ": found " << found;
    }

    TempDir root{MemoryFolder()};
    InPlaceScenario scenario;
    const Bytes editorSave = RandomBytes(5000, 8);
    const Bytes appended = RandomBytes(100, 9);
    FileSet decoys;
    uint64_t workId = 0;
};

INSTANTIATE_TEST_SUITE_P(InPlaceJobs, OtherPrograms,
                         ::testing::Values("Method3Scramble", "Method3Restore", "Method1Restore",
                                           "Method2Restore"),
                         [](const auto& info) { return info.param; });

TEST_P(OtherPrograms, AFolderSwappedForALinkKeepsTheJobInTheFolderItOpened) {
    // The first step opens the folder: a swap before it is what the job finds there.
    const uint64_t steps = CountSteps();
    for (uint64_t k = 2; k <= steps; k += kStep) {
        Reset();
        const std::string what = "the folder swapped before step " + std::to_string(k);
        Meddler files(k, [&](JobOp) {
            return rename(Folder().c_str(), (root / "d.moved").c_str()) == 0 &&
                   symlink("other", Folder().c_str()) == 0;
        });
        const JobResult job = Job(files);
        ASSERT_NE(files.ActedAt(), 0u) << what;
        ExpectOtherUntouched(what);
        // The job went on in the folder it opened (or stopped at a look by path through the
        // link), and says which.
        ExpectHolds(root / "d.moved", job.result == 1 ? After() : Before(),
                    what + " (" + U8(job.text) + ")");
    }
}

TEST_P(OtherPrograms, AnotherFileSavedUnderItsNameIsNeverTakenForIt) {
    const uint64_t steps = CountSteps();
    for (uint64_t k = 1; k <= steps; k += kStep) {
        Reset();
        const std::string what = "an editor's save before step " + std::to_string(k);
        Meddler files(k, [&](JobOp) {
            if (!UnderWay()) return false;
            WriteFile(Folder() + "/.save", editorSave);
            return rename((Folder() + "/.save").c_str(), Work().c_str()) == 0;
        });
        const JobResult job = Job(files);
        if (files.ActedAt() == 0) break;  // past the last step at which the job was under way
        ExpectOtherUntouched(what);
        // The saved file stays as it was under its name. The job fails and says why, unless
        // it had passed its point of no return (a restore that keeps its name, after its cut).
        ExpectHolds(Folder(), {{scenario.workName, &editorSave}}, what);
        if (job.result == 1) {
            EXPECT_EQ(scenario.workName, scenario.finalName) << what;
        } else {
            EXPECT_EQ(job.text, msg::kFileChangedMeanwhile) << what;
        }
    }
}

TEST_P(OtherPrograms, BytesAppendedMeanwhileAreNeverLost) {
    const uint64_t steps = CountSteps();
    for (uint64_t k = 1; k <= steps; k += kStep) {
        Reset();
        const std::string what = "bytes appended before step " + std::to_string(k);
        // Between the job's last look at the file and its own write at the end (the trailer, or
        // the cut of a restore) no program can be kept from appending; the test appends
        // before every other step.
        Meddler files(k, [&](JobOp op) {
            if (op == JobOp::Write || op == JobOp::Truncate || !UnderWay()) return false;
            const int fd = open(Work().c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
            const bool written = fd >= 0 && write(fd, appended.data(), appended.size()) ==
                                                static_cast<ssize_t>(appended.size());
            if (fd >= 0) close(fd);
            return written;
        });
        const JobResult job = Job(files);
        if (files.ActedAt() == 0) break;
        const Bytes before = Joined(scenario.before, appended);
        const Bytes after = Joined(scenario.after, appended);
        if (job.result == 1) {
            ExpectHolds(Folder(), {{scenario.finalName, &after}}, what);
        } else {
            EXPECT_EQ(job.text, msg::kFileChangedMeanwhile) << what;
            ExpectHolds(Folder(), {{scenario.workName, &before}}, what);
        }
    }
}

// When another program rewrites bytes of the work file in place (the file keeps its size):
// between a restore's check pass and its writing pass (right before the job opens the file for
// writing), or right after the job has begun its recovery record (the current method begins it
// with the check pass, the older ones with the writing pass).
enum class Moment { BeforeTheWritingOpen, AfterTheRecordBegins };
struct MomentCase {
    const char* what;
    Moment moment;
};
const MomentCase kMoments[] = {
    {"before the writing open", Moment::BeforeTheWritingOpen},
    {"after the record begins", Moment::AfterTheRecordBegins},
};

// A file system through which another program rewrites the bytes once, at the moment.
class RewriteOnce : public platform::SystemFileSystem {
public:
    RewriteOnce(Moment moment, std::string path, uint64_t offset, Bytes bytes)
        : moment_(moment), path_(std::move(path)), offset_(offset), bytes_(std::move(bytes)) {}

    platform::FileHandle OpenExisting(const platform::Folder& folder, const std::u16string& name,
                                      platform::Access access, platform::Sharing sharing) override {
        if (moment_ == Moment::BeforeTheWritingOpen && access == platform::Access::ReadWrite) {
            Rewrite();
        }
        return SystemFileSystem::OpenExisting(folder, name, access, sharing);
    }

    platform::FileHandle CreateNew(const platform::Folder& folder,
                                   const std::u16string& name) override {
        platform::FileHandle created = SystemFileSystem::CreateNew(folder, name);
        const bool record = CarriesRecordSuffix(name);
        if (moment_ == Moment::AfterTheRecordBegins && record && created.IsOpen()) Rewrite();
        return created;
    }

    bool rewritten = false;

private:
    void Rewrite() {
        if (rewritten) return;
        const int fd = open(path_.c_str(), O_WRONLY | O_CLOEXEC);
        rewritten =
            fd >= 0 && pwrite(fd, bytes_.data(), bytes_.size(), static_cast<off_t>(offset_)) ==
                           static_cast<ssize_t>(bytes_.size());
        if (fd >= 0) close(fd);
    }

    Moment moment_;
    std::string path_;
    uint64_t offset_;
    Bytes bytes_;
};

class RewrittenMeanwhile : public ::testing::TestWithParam<std::string> {};

INSTANTIATE_TEST_SUITE_P(InPlaceRestores, RewrittenMeanwhile,
                         ::testing::Values("Method3Restore", "Method2Restore", "Method1Restore",
                                           "Method0Restore", "EarliestRestore"),
                         [](const auto& info) { return info.param; });

TEST_P(RewrittenMeanwhile, TheRestoreFailsAndKeepsWhatTheOtherProgramWrote) {
    const InPlaceScenario scenario = MakeInPlaceScenario(GetParam());
    TempDir dir(MemoryFolder());
    const std::string work = dir / scenario.workName;
    // Bytes inside the first block, which every layout scrambles (the earliest one's blocks
    // are 1,024 bytes long), after the check pass has read them or before it reads them.
    constexpr uint64_t kAt = 256;
    const Bytes written = RandomBytes(512, 10);
    Bytes changed = scenario.before;
    std::copy(written.begin(), written.end(), changed.begin() + kAt);
    ASSERT_NE(changed, scenario.before);

    for (const MomentCase& moment : kMoments) {
        WriteFile(work, scenario.before);
        RewriteOnce files(moment.moment, work, kAt, written);
        const JobResult job =
            RunJob(work, {.kind = kRestore, .password = scenario.password, .files = &files});
        ASSERT_TRUE(files.rewritten) << moment.what;
        EXPECT_EQ(job.result, 0) << moment.what;
        // The restore finds blocks that no longer give what its check pass found, or the check
        // finds them changed while it read them.
        EXPECT_EQ(job.text, msg::kFileChangedMeanwhile) << moment.what << ": " << U8(job.text);
        std::string found;
        EXPECT_TRUE(FolderHolds(dir.path(), {{scenario.workName, &changed}}, found))
            << moment.what << ": " << found;
    }
}

// Rewrites bytes of the work file in place at the job's last look at the file's name before it
// moves the file to its new name: after the check pass of a scramble, which found the blocks it
// wrote, and before the job's last look at the file itself. A run with no bytes to write finds
// that look.
class RewriteBeforeTheMove : public platform::SystemFileSystem {
public:
    RewriteBeforeTheMove(std::string name, std::string path, uint64_t offset, Bytes bytes,
                         uint64_t at)
        : name_(std::move(name)),
          path_(std::move(path)),
          offset_(offset),
          bytes_(std::move(bytes)),
          at_(at) {}

    bool LookUp(const platform::Folder& folder, const std::u16string& name, bool follow,
                platform::NameInfo& info) override {
        if (U8(name) == name_) {
            ++lookUps_;
            if (lookUps_ == at_) Rewrite();
        }
        return SystemFileSystem::LookUp(folder, name, follow, info);
    }
    bool MoveNoReplace(const platform::Folder& folder, const std::u16string& from,
                       const std::u16string& to) override {
        if (U8(from) == name_ && lastLookUp == 0) lastLookUp = lookUps_;
        return SystemFileSystem::MoveNoReplace(folder, from, to);
    }

    uint64_t lastLookUp = 0;  // the count of the last look at the name before its move
    bool rewritten = false;

private:
    void Rewrite() {
        // A file's change time comes from the coarse clock: the rewrite waits for that clock to
        // pass the file's change time, so that a look at the file can tell it was written.
        struct stat st;
        if (stat(path_.c_str(), &st) != 0) return;
        timespec now{};
        do {
            clock_gettime(CLOCK_REALTIME_COARSE, &now);
        } while (now.tv_sec < st.st_ctim.tv_sec ||
                 (now.tv_sec == st.st_ctim.tv_sec && now.tv_nsec <= st.st_ctim.tv_nsec));
        const int fd = open(path_.c_str(), O_WRONLY | O_CLOEXEC);
        rewritten =
            fd >= 0 && pwrite(fd, bytes_.data(), bytes_.size(), static_cast<off_t>(offset_)) ==
                           static_cast<ssize_t>(bytes_.size());
        if (fd >= 0) close(fd);
    }

    std::string name_;
    std::string path_;
    uint64_t offset_;
    Bytes bytes_;
    uint64_t at_;
    uint64_t lookUps_ = 0;
};

// Bytes of a scrambled block rewritten by another program (the file keeps its size and its
// trailer) after the scramble's check pass and before its move: the job does not take the new
// name for a file it did not check, says that another program changed it, and moves nothing.
TEST(RewrittenAfterTheCheck, TheScrambleFailsAndKeepsItsName) {
    const InPlaceScenario scenario = MakeInPlaceScenario("Method3Scramble");
    TempDir dir(MemoryFolder());
    const std::string work = dir / scenario.workName;
    constexpr uint64_t kAt = 256;
    const Bytes written = RandomBytes(512, 12);
    WriteFile(work, scenario.before);
    RewriteBeforeTheMove counting(scenario.workName, work, kAt, written, 0);
    ASSERT_EQ(
        RunJob(work, {.kind = kScramble, .password = scenario.password, .files = &counting}).result,
        1);
    ASSERT_NE(counting.lastLookUp, 0u);
    std::remove((dir / scenario.finalName).c_str());

    WriteFile(work, scenario.before);
    RewriteBeforeTheMove files(scenario.workName, work, kAt, written, counting.lastLookUp);
    const JobResult job =
        RunJob(work, {.kind = kScramble, .password = scenario.password, .files = &files});
    ASSERT_TRUE(files.rewritten);
    EXPECT_EQ(job.result, 0);
    EXPECT_EQ(job.text, msg::kFileChangedMeanwhile) << U8(job.text);
    const std::map<std::string, Bytes> found = Snapshot(dir.path());
    ASSERT_TRUE(found.count(scenario.workName)) << "the file moved";
    EXPECT_FALSE(found.count(scenario.finalName));
    // The other program's bytes stay where it wrote them.
    const Bytes& now = found.at(scenario.workName);
    ASSERT_GE(now.size(), kAt + written.size());
    EXPECT_TRUE(std::equal(written.begin(), written.end(), now.begin() + kAt));
}

// Whether this process has `path` open (the job holds the file it works on).
bool OpenHere(const std::string& path) {
    char real[PATH_MAX];
    if (!realpath(path.c_str(), real)) return false;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        if (std::filesystem::read_symlink(entry.path(), error) == real) return true;
    }
    return false;
}

// Bytes of the first block rewritten by another program before any one step of a restore, in
// place or into a new output. Whatever the step, the job writes nothing computed from bytes its
// check did not verify: it succeeds with exactly the restored file (the other program's bytes
// in it where they came after the job rewrote their block), or fails, keeps the other program's
// bytes, and says that another program changed the file once it had begun to read it.
class RewrittenDuringTheRestore : public ::testing::TestWithParam<std::tuple<std::string, bool>> {
protected:
    void SetUp() override {
        scenario = MakeInPlaceScenario(std::get<0>(GetParam()));
        inPlace = std::get<1>(GetParam());
        changed = scenario.before;
        afterWithOthers = scenario.after;
        std::copy(written.begin(), written.end(), changed.begin() + kAt);
        std::copy(written.begin(), written.end(), afterWithOthers.begin() + kAt);
    }

    std::string Work() const { return dir / scenario.workName; }
    // A restore into a new file copies the earliest layout in small writes: every 512th of its
    // reads and writes is tried there.
    uint64_t DataEvery() const { return inPlace ? 64 : 512; }

    JobResult Job(Meddler& files) const {
        return RunJob(Work(), {.kind = kRestore,
                               .password = scenario.password,
                               .overwrite = inPlace ? 1 : 0,
                               .sameFolder = 1,
                               .files = &files});
    }

    // Inside the first block, which every layout scrambles (the earliest one's blocks are
    // 1,024 bytes long).
    static constexpr uint64_t kAt = 256;
    InPlaceScenario scenario;
    bool inPlace = true;
    TempDir dir{MemoryFolder()};
    const Bytes written = RandomBytes(12, 11);
    Bytes changed;          // the file before the job, with the other program's bytes
    Bytes afterWithOthers;  // the restored file, with the other program's bytes
};

INSTANTIATE_TEST_SUITE_P(Restores, RewrittenDuringTheRestore,
                         ::testing::Combine(::testing::Values("Method3Restore", "Method2Restore",
                                                              "Method1Restore", "Method0Restore",
                                                              "EarliestRestore"),
                                            ::testing::Bool()),
                         [](const auto& info) {
                             return std::get<0>(info.param) +
                                    (std::get<1>(info.param) ? "InPlace" : "IntoANewFile");
                         });

TEST_P(RewrittenDuringTheRestore, NothingUnverifiedIsWrittenAndAFailureSaysWhy) {
    // The steps of a clean job, and the first at which the job holds the file open.
    ReplaceFolder(dir.path(), {{scenario.workName, &scenario.before}});
    uint64_t firstOpen = 0;
    uint64_t step = 0;
    Meddler counting(
        1,
        [&](JobOp) {
            ++step;
            if (firstOpen == 0 && OpenHere(Work())) firstOpen = step;
            return false;
        },
        DataEvery());
    ASSERT_EQ(Job(counting).result, 1);
    ASSERT_NE(firstOpen, 0u);
    const uint64_t steps = counting.Steps();

    for (uint64_t k = 1; k <= steps; k += kStep) {
        ReplaceFolder(dir.path(), {{scenario.workName, &scenario.before}});
        const std::string what = "12 bytes rewritten before step " + std::to_string(k);
        // A write is the one step no look can guard: between the job's comparison of a chunk
        // and its write of that chunk another program's bytes are written over.
        Meddler files(
            k,
            [&](JobOp op) {
                if (op == JobOp::Write) return false;
                const int fd = open(Work().c_str(), O_WRONLY | O_CLOEXEC);
                const bool rewrote = fd >= 0 && pwrite(fd, written.data(), written.size(), kAt) ==
                                                    static_cast<ssize_t>(written.size());
                if (fd >= 0) close(fd);
                return rewrote;
            },
            DataEvery());
        const JobResult job = Job(files);
        if (files.ActedAt() == 0) break;  // the work file was gone: the job was over
        const std::map<std::string, Bytes> found = Snapshot(dir.path());
        std::string names;
        for (const auto& [name, bytes] : found) names += " " + name;
        if (job.result == 1) {
            // The restored file, under its name after the job; a new output beside the
            // scrambled file, which keeps the other program's bytes.
            ASSERT_EQ(found.size(), inPlace ? 1u : 2u) << what << ":" << names;
            const Bytes& restored =
                inPlace ? found.begin()->second
                        : (found.begin()->first == scenario.workName ? found.rbegin()->second
                                                                     : found.begin()->second);
            EXPECT_TRUE(restored == scenario.after || (inPlace && restored == afterWithOthers))
                << what;
            if (inPlace) {
                EXPECT_EQ(found.begin()->first, scenario.finalName) << what;
            }
        } else {
            ASSERT_EQ(found.size(), 1u) << what << " (" << U8(job.text) << "):" << names;
            EXPECT_EQ(found.begin()->first, scenario.workName) << what;
            EXPECT_TRUE(found.begin()->second == changed) << what << " (" << U8(job.text) << ")";
            // Before the job opened the file the change is the file's own: its check fails.
            if (files.ActedAt() >= firstOpen) {
                EXPECT_EQ(job.text, msg::kFileChangedMeanwhile) << what << ": " << U8(job.text);
            }
        }
    }
}

}  // namespace
}  // namespace varnok::test
