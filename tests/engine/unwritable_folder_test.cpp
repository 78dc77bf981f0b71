// An in-place job on a file in a folder its user may not write: the file could be written, but
// its recovery record cannot be made beside it, so the job does not begin. It fails as a file
// the system refuses to open does, with the system's code (13), never with the text of a
// damaged file or a wrong password; a check, which writes nothing, goes through. The folder is
// a real one the user really may not write: as root the jobs run as another user.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "EngineRunner.h"
#include "InPlaceScenarios.h"
#include "OtherUser.h"
#include "TestFiles.h"
#include "work/Messages.h"

namespace varnok::test {
namespace {

class UnwritableFolder : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0); }
    // The folder writable again, so that it can be removed.
    void TearDown() override { chmod(Folder().c_str(), 0700); }

    std::string Folder() const { return dir / "d"; }

    // The folder holding only `file` with `bytes`, its owner's and closed to writing: owned by
    // another user as root, else by this one.
    void Make(const std::string& file, const Bytes& bytes) {
        chmod(Folder().c_str(), 0700);
        ReplaceFolder(Folder(), {{file, &bytes}});
        if (CanActAsOtherUsers()) {
            GiveTo(Folder() + "/" + file, kFileOwner, 0600);
            GiveTo(Folder(), kFileOwner, 0500);
        } else {
            ASSERT_EQ(chmod(Folder().c_str(), 0500), 0);
        }
    }

    JobResult Job(const std::string& path, const JobSetup& setup) const {
        return CanActAsOtherUsers() ? RunJobAsUser(kFileOwner, path, setup) : RunJob(path, setup);
    }

    TempDir dir{MemoryFolder()};
};

TEST_F(UnwritableFolder, AnInPlaceJobFailsWithTheSystemsCodeAndACheckGoesThrough) {
    ASSERT_EQ(mkdir(Folder().c_str(), 0700), 0);
    struct Case {
        const char* scenario;
        int32_t kind;
    };
    const Case cases[] = {
        {"Method3Scramble", kScramble}, {"Method3Restore", kRestore}, {"Method2Restore", kRestore},
        {"Method1Restore", kRestore},   {"Method3Restore", kCheck},   {"Method2Restore", kCheck},
    };
    const std::u16string damagedOrWrongPassword = u"(손상된 파일이거나 틀린 비밀번호)";
    for (const Case& c : cases) {
        const InPlaceScenario scenario = MakeInPlaceScenario(c.scenario);
        const std::string what = std::string(c.scenario) + " as job kind " + std::to_string(c.kind);
        Make(scenario.workName, scenario.before);
        const JobResult job = Job(Folder() + "/" + scenario.workName,
                                  {.kind = c.kind, .password = scenario.password});
        if (c.kind == kCheck) {
            EXPECT_EQ(job.result, 1) << what << ": " << U8(job.text);
        } else {
            EXPECT_EQ(job.result, 0) << what;
            EXPECT_EQ(job.text, WithCode(msg::kCannotOpen, EACCES)) << what << ": " << U8(job.text);
            EXPECT_EQ(job.ioError, EACCES) << what;
        }
        EXPECT_EQ(job.text.find(damagedOrWrongPassword), std::u16string::npos) << what;
        std::string found;
        EXPECT_TRUE(FolderHolds(Folder(), {{scenario.workName, &scenario.before}}, found))
            << what << ": " << found;
    }
}

}  // namespace
}  // namespace varnok::test
