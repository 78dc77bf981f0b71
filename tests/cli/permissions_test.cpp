// The permissions of what varnok-cli makes: a new file (a scrambled copy, a restored file,
// beside the source or in another folder) takes the source's permission bits under the umask
// and its user attributes, and its access control list whole; a file worked on in place keeps
// its own; a recovery record is never readable by anyone but its owner. A folder its user may
// not write takes no in-place job, and the job says so with the system's reason.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "AccessControlList.h"
#include "CliProcess.h"
#include "EngineRunner.h"
#include "OtherUser.h"
#include "TestFiles.h"
#include "platform/FileSystem.h"
#include "recovery/SideFiles.h"

namespace varnok::test {
namespace {

constexpr uint64_t kSmallest = 20'480'000;

mode_t ModeOf(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

std::string Attribute(const std::string& path) {
    char value[64] = {};
    const ssize_t n = getxattr(path.c_str(), "user.origin", value, sizeof value);
    return n > 0 ? std::string(value, static_cast<size_t>(n)) : std::string();
}

TEST(Permissions, NewFilesAreNoMoreOpenThanTheirSource) {
    TempDir dir;
    const std::string source = dir / "a.bin";
    const std::string out = dir / "out";
    ASSERT_EQ(mkdir(out.c_str(), 0755), 0);
    const Bytes content = RandomBytes(kSmallest, 61);
    for (const mode_t umaskBits : {mode_t{022}, mode_t{077}, mode_t{002}}) {
        for (const mode_t mode : {0600, 0640, 0644, 0604, 0660, 0750}) {
            const std::string what =
                "mode " + std::to_string(mode) + " under umask " + std::to_string(umaskBits);
            const auto underUmask = [umaskBits] { umask(umaskBits); };
            WriteFile(source, content);
            ASSERT_EQ(chmod(source.c_str(), mode), 0);
            // Attributes travel with the permissions where the file system keeps them.
            const bool attributes = setxattr(source.c_str(), "user.origin", "cam", 3, 0) == 0;
            const mode_t expected = mode & ~umaskBits;

            CliRun run = RunCli({"scramble", "--same-folder", source}, "", underUmask);
            ASSERT_EQ(run.exitCode, 0) << what << run.out << run.err;
            EXPECT_EQ(ModeOf(source + ".vnv"), expected) << what << ", beside";
            if (attributes) {
                EXPECT_EQ(Attribute(source + ".vnv"), "cam") << what;
            }

            run = RunCli({"scramble", "--output-dir", out, source}, "", underUmask);
            ASSERT_EQ(run.exitCode, 0) << what << run.out << run.err;
            EXPECT_EQ(ModeOf(out + "/a.bin.vnv"), expected) << what << ", into a folder";

            // The restored file takes the scrambled copy's permissions in turn.
            ASSERT_EQ(std::remove(source.c_str()), 0);
            run = RunCli({"restore", "--same-folder", source + ".vnv"}, "", underUmask);
            ASSERT_EQ(run.exitCode, 0) << what << run.out << run.err;
            EXPECT_EQ(ModeOf(source), expected & ~umaskBits) << what << ", restored";
            EXPECT_EQ(ReadFile(source), content) << what;

            // In place the file keeps its own.
            ASSERT_EQ(chmod(source.c_str(), mode), 0);
            ASSERT_EQ(std::remove((source + ".vnv").c_str()), 0);
            run = RunCli({"scramble", source}, "", underUmask);
            ASSERT_EQ(run.exitCode, 0) << what << run.out << run.err;
            EXPECT_EQ(ModeOf(source + ".vnv"), mode) << what << ", in place";
            ASSERT_EQ(std::remove((source + ".vnv").c_str()), 0);
            ASSERT_EQ(std::remove((out + "/a.bin.vnv").c_str()), 0);
        }
    }
}

// Under an access control list the group bits of the mode are the list's mask: what named users
// and groups may do at most. A new file keeps the source's list whole, its mask included; with
// the umask's group bits laid on the mask, user 1000 below could only read its copy.
TEST(Permissions, ANewFileKeepsTheSourcesAccessControlList) {
    TempDir dir;
    const std::string source = dir / "a.bin";
    WriteFile(source, RandomBytes(kSmallest, 63));
    ASSERT_EQ(chmod(source.c_str(), 0600), 0);
    const Bytes list = OwnerAndUser1000MayWrite();
    if (setxattr(source.c_str(), kAccessListAttribute, list.data(), list.size(), 0) != 0) {
        GTEST_SKIP() << "no access control lists under " << dir.path();
    }
    ASSERT_EQ(ModeOf(source), 0660u);
    const auto underUmask = [] { umask(022); };
    const std::string out = dir / "out";
    ASSERT_EQ(mkdir(out.c_str(), 0755), 0);
    for (const std::vector<std::string>& where : {std::vector<std::string>{"--same-folder"},
                                                  std::vector<std::string>{"--output-dir", out}}) {
        std::vector<std::string> args{"scramble"};
        args.insert(args.end(), where.begin(), where.end());
        args.push_back(source);
        const CliRun run = RunCli(args, "", underUmask);
        ASSERT_EQ(run.exitCode, 0) << where[0] << run.out << run.err;
        const std::string copy = (where.size() == 1 ? dir.path() : out) + "/a.bin.vnv";
        EXPECT_EQ(ModeOf(copy), 0660u) << where[0];
        EXPECT_EQ(AccessControlListOf(copy), list) << where[0];
    }
    // The restored file takes the scrambled copy's list in turn.
    ASSERT_EQ(std::remove(source.c_str()), 0);
    const CliRun run = RunCli({"restore", "--same-folder", source + ".vnv"}, "", underUmask);
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_EQ(ModeOf(source), 0660u) << "restored";
    EXPECT_EQ(AccessControlListOf(source), list) << "restored";
}

// Notes the permission bits of every side file the job creates.
class SideFileModes : public platform::SystemFileSystem {
public:
    platform::FileHandle CreateNew(const platform::Folder& folder,
                                   const std::u16string& name) override {
        platform::FileHandle file = SystemFileSystem::CreateNew(folder, name);
        Note(file);
        return file;
    }
    platform::FileHandle CreateUnique(const platform::Folder& folder, const std::u16string& prefix,
                                      const std::u16string& suffix, std::u16string& name) override {
        platform::FileHandle file = SystemFileSystem::CreateUnique(folder, prefix, suffix, name);
        Note(file);
        return file;
    }
    std::vector<mode_t> modes;

private:
    void Note(const platform::FileHandle& file) {
        struct stat st;
        if (file.IsOpen() && fstat(file.fd(), &st) == 0) modes.push_back(st.st_mode & 07777);
    }
};

TEST(Permissions, RecordsAndTemporaryFilesAreTheOwnersAlone) {
    TempDir dir;
    const std::string source = dir / "a.bin";
    WriteFile(source, RandomBytes(kSmallest, 62));
    ASSERT_EQ(chmod(source.c_str(), 0644), 0);
    const mode_t mask = umask(0);
    for (const int32_t overwrite : {1, 0}) {
        SideFileModes files;
        const JobResult job = RunJob(
            source,
            {.kind = kScramble, .overwrite = overwrite, .sameFolder = !overwrite, .files = &files});
        ASSERT_EQ(job.result, 1) << U8(job.text);
        ASSERT_FALSE(files.modes.empty());
        for (const mode_t mode : files.modes) EXPECT_EQ(mode, 0600u) << overwrite;
        if (overwrite) {
            ASSERT_EQ(RunJob(source + ".vnv", {.kind = kRestore}).result, 1);
        } else {
            ASSERT_EQ(std::remove((source + ".vnv").c_str()), 0);
        }
    }
    umask(mask);
}

TEST(Permissions, AnInPlaceJobInAFolderItsUserMayNotWriteGivesTheSystemsReason) {
    TempDir root;
    ASSERT_EQ(chmod(root.path().c_str(), 0755), 0);
    const std::string folder = root / "d";
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    // A file to scramble (sparse: only its size matters) and a scrambled one.
    MakeSparseFile(folder + "/a.bin", kSmallest, {}, {});
    ASSERT_EQ(RunCli({"scramble", "--same-folder", folder + "/a.bin"}).exitCode, 0);
    ASSERT_EQ(rename((folder + "/a.bin.vnv").c_str(), (folder + "/s.bin.vnv").c_str()), 0);
    const auto before = Snapshot(folder);
    // A real folder the user really may not write: as root, another user's.
    const bool asOther = CanActAsOtherUsers();
    if (asOther) {
        for (const char* name : {"a.bin", "s.bin.vnv"})
            GiveTo(folder + "/" + name, kFileOwner, 0600);
        GiveTo(folder, kFileOwner, 0500);
    } else {
        ASSERT_EQ(chmod(folder.c_str(), 0500), 0);
    }
    const auto asTheUser = [asOther] {
        if (asOther) BecomeUser(kFileOwner);
    };

    struct Case {
        const char* command;
        const char* file;
        const char* line;  // status and text
    };
    const Case cases[] = {
        {"scramble", "a.bin", "failed\t작업 파일을 열 수 없습니다.(13)"},
        {"restore", "s.bin.vnv", "failed\t작업 파일을 열 수 없습니다.(13)"},
        {"check", "s.bin.vnv", "ok\t검사 완료 (변조방법 : 방법3)"},
    };
    for (const Case& c : cases) {
        const std::string path = folder + "/" + c.file;
        const CliRun run = RunCli({c.command, path}, "", asTheUser);
        const bool ok = std::string(c.line).rfind("ok", 0) == 0;
        EXPECT_EQ(run.exitCode, ok ? 0 : 1) << c.command;
        EXPECT_EQ(run.out, std::string(c.line) + "\t" + path + "\n") << c.command;
        if (!ok) {
            EXPECT_NE(run.err.find(path + ": Permission denied"), std::string::npos)
                << c.command << ": " << run.err;
        }
        EXPECT_TRUE(Snapshot(folder) == before) << c.command;
    }
    chmod(folder.c_str(), 0700);
}

}  // namespace
}  // namespace varnok::test
