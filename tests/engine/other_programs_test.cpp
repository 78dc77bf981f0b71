// What other programs may do while an in-place job runs, tried before every step of the job
// through the file-service layer (Meddler.h): the job's folder swapped for a symbolic link to
// another folder, another file put under the work file's name (an editor's save), bytes
// appended to the file. The job works only on the folder and the file it checked, or fails and
// says that another program changed the file; nothing another program wrote is lost, and
// nothing outside the job's folder is touched.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "EngineRunner.h"
#include "Meddler.h"
#include "Messages.h"
#include "TestFiles.h"
#include "fixtures/CaseStep.h"
#include "fixtures/InPlaceScenarios.h"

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
        const bool record = name.find("varnok-recovery") != std::string::npos;
        if (record && name.size() > 4 && name.substr(name.size() - 4) != ".new") return true;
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
        return RunJob(Work(), {.kind = scenario.kind, .password = scenario.password,
                               .files = &files});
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

}  // namespace
}  // namespace varnok::test
