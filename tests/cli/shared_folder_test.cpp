// A user's file in a folder other users share (sticky and writable by everyone, like /tmp):
// whatever a second user plants beside it under the name of its recovery record never changes
// the file and never blocks the user's jobs, with varnok-cli and with varnok alike; root's
// jobs on the user's file trust only the user's records and root's own. The attacks are real
// processes of a second user and the jobs real processes of the file's owner, so the tests need
// root to take those identities and are skipped otherwise.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "CliProcess.h"
#include "EarlierRecord.h"
#include "EngineRunner.h"
#include "FaultyFiles.h"
#include "OtherUser.h"
#include "Process.h"
#include "TestFiles.h"
#include "recovery/RecordKey.h"
#include "recovery/RecoveryRecord.h"
#include "recovery/SideFiles.h"
#include "work/Messages.h"

namespace varnok::test {
namespace {

constexpr uint64_t kSmallest = 20'480'000;

struct Stat {
    uid_t owner = 0;
    mode_t mode = 0;  // the permission bits
    bool regular = false;
};

Stat StatOf(const std::string& path) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) return {};
    return {st.st_uid, static_cast<mode_t>(st.st_mode & 07777), S_ISREG(st.st_mode)};
}

uint64_t IdOf(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 ? static_cast<uint64_t>(st.st_ino) : 0;
}

// A record a reviewer wrote for a file of `size` bytes with identity `id`, which the earlier
// release acted on: a "scramble" that keeps its name, with no regions, whose end bytes are
// chosen by whoever wrote it. Finishing it would write them over the file's last 32 bytes.
Bytes CraftedRecord(uint64_t id, uint64_t size, const std::u16string& name) {
    RecoveryRecord record;
    record.kind = kScramble;
    record.method = Method::Three;
    record.blockLength = 10'240'000;
    record.sizeBefore = size - 32;
    record.sizeAfter = size;
    record.fileId = id;
    record.runs = {{0, record.blockLength, 0}};
    record.nameBefore = record.nameAfter = name;
    record.endBytes.assign(32, 'X');
    CountUnits(record, record.unitCount);
    // In the layout of that release, which has no tag.
    const std::vector<uint8_t> header = EncodeRecordHeader(record, RecordKey(u""));
    return EarlierReleaseRecord(Bytes(header.begin(), header.end()));
}

class SharedFolder : public ::testing::Test {
protected:
    void SetUp() override {
        if (!CanActAsOtherUsers()) GTEST_SKIP() << kNeedsRoot;
        ASSERT_EQ(chmod(root.path().c_str(), 0755), 0);
        ASSERT_EQ(mkdir(Shared().c_str(), 0700), 0);
        ASSERT_EQ(chmod(Shared().c_str(), 01777), 0);
        WriteFile(Video(), content);
        GiveTo(Video(), kFileOwner, 0600);
    }

    std::string Shared() const { return root / "shared"; }
    std::string Video() const { return Shared() + "/video.mp4"; }
    std::string Record() const { return U8(RecordPath(U16(Video()))); }

    // Plants something at `path` as the second user.
    void Plant(const std::string& path, const std::function<bool()>& plant) {
        ASSERT_TRUE(AsUser(kOtherUser, plant)) << path;
        ASSERT_EQ(StatOf(path).owner, kOtherUser) << path;
    }
    CliRun AsOwner(const std::vector<std::string>& args) const {
        return RunCli(args, "", [] { BecomeUser(kFileOwner); });
    }
    // The note on standard error that names the record.
    static bool NamesRecord(const std::string& err, const std::string& record) {
        return err.find("varnok-cli: " + record + ": ") != std::string::npos;
    }
    void ExpectFileAsItWas(const std::string& what) const {
        EXPECT_EQ(ReadFile(Video()), content) << what;
        EXPECT_EQ(StatOf(Video()).owner, kFileOwner) << what;
        EXPECT_EQ(StatOf(Video()).mode, 0600u) << what;
    }

    TempDir root;
    const Bytes content = RandomBytes(kSmallest, 404);
};

struct PlantCase {
    const char* what;
    std::function<bool(const std::string& path)> plant;
};

std::vector<PlantCase> Plants(const Bytes& crafted) {
    return {
        {"a crafted record",
         [crafted](const std::string& p) {
             WriteFile(p, crafted);
             return chmod(p.c_str(), 0600) == 0;
         }},
        {"bytes of no record",
         [](const std::string& p) {
             WriteFile(p, Bytes(64, 'g'));
             return chmod(p.c_str(), 0600) == 0;
         }},
        {"a FIFO", [](const std::string& p) { return mkfifo(p.c_str(), 0600) == 0; }},
        {"a folder", [](const std::string& p) { return mkdir(p.c_str(), 0700) == 0; }},
        {"a link to the owner's file",
         [](const std::string& p) { return symlink("video.mp4", p.c_str()) == 0; }},
    };
}

TEST_F(SharedFolder, WhatAnotherUserPlantsNeverTouchesTheFileNorBlocksItsJobs) {
    const Bytes crafted = CraftedRecord(IdOf(Video()), content.size(), u"video.mp4");
#ifdef VARNOK_APP_BINARY
    // The desktop program runs from a copy the owner can reach wherever the build folder is.
    const std::string app = root / "varnok";
    std::filesystem::copy_file(VARNOK_APP_BINARY, app);
    ASSERT_EQ(chmod(app.c_str(), 0755), 0);
#endif
    for (const PlantCase& c : Plants(crafted)) {
        Plant(Record(), [&] { return c.plant(Record()); });
        const Stat planted = StatOf(Record());

        // A check by the owner, and by root: nothing changes, and the note names the record.
        for (const bool asRoot : {false, true}) {
            const std::vector<std::string> args = {"check", Video()};
            const CliRun run = asRoot ? RunCli(args) : AsOwner(args);
            const std::string who = std::string(c.what) + (asRoot ? ", root's check" : ", check");
            EXPECT_EQ(run.exitCode, 1) << who;
            EXPECT_EQ(run.out, ResultLine("failed", U8(msg::kNotScrambled), Video())) << who;
            EXPECT_TRUE(NamesRecord(run.err, Record())) << who << ": " << run.err;
            ExpectFileAsItWas(who);
        }

        // The owner's scramble and restore in place go through; the planted thing stays.
        CliRun run = AsOwner({"scramble", Video()});
        EXPECT_EQ(run.exitCode, 0) << c.what << ": " << run.out << run.err;
        EXPECT_EQ(StatOf(Video() + ".vnv").mode, 0600u) << c.what;
        run = AsOwner({"restore", Video() + ".vnv"});
        EXPECT_EQ(run.exitCode, 0) << c.what << ": " << run.out << run.err;
        ExpectFileAsItWas(c.what);
        EXPECT_EQ(StatOf(Record()).owner, planted.owner) << c.what;
        EXPECT_EQ(StatOf(Record()).mode, planted.mode) << c.what;
        // Nothing of the owner's is left beside the file.
        EXPECT_EQ(Snapshot(Shared()).size(), planted.regular ? 2u : 1u) << c.what;

#ifdef VARNOK_APP_BINARY
        // The desktop program's command for file managers, without a display.
        const ProcessRun encrypted = RunProcess(
            {"setpriv", "--reuid=" + std::to_string(kFileOwner),
             "--regid=" + std::to_string(kFileOwner), "--clear-groups", app, "/encrypt", Video()},
            {.env = {{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}}});
        EXPECT_EQ(encrypted.exitCode, 0) << c.what;
        EXPECT_NE(encrypted.err.find("varnok: " + Record() + ": "), std::string::npos)
            << c.what << ": " << encrypted.err;
        EXPECT_TRUE(Exists(Video() + ".vnv")) << c.what << ": " << encrypted.err;
        run = AsOwner({"restore", Video() + ".vnv"});
        EXPECT_EQ(run.exitCode, 0) << c.what << ": " << run.out << run.err;
        ExpectFileAsItWas(c.what);
#endif

        ASSERT_TRUE(AsUser(kOtherUser, [&] {
            return rmdir(Record().c_str()) == 0 || std::remove(Record().c_str()) == 0;
        }));
    }
}

TEST_F(SharedFolder, ARecordBeingWrittenPlantedByAnotherUserNeverBlocksAScramble) {
    const std::string temp = U8(RecordTempPath(U16(Video())));
    Plant(temp, [&] {
        WriteFile(temp, Bytes());
        return true;
    });
    const CliRun run = AsOwner({"scramble", Video()});
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_EQ(ReadFile(temp), Bytes());
    EXPECT_EQ(StatOf(temp).owner, kOtherUser);
}

TEST_F(SharedFolder, RootFinishesTheOwnersInterruptedJob) {
    // The owner's scramble, cut off in the middle (every write from the thirtieth on failed,
    // so it could not roll back): its record is the owner's, which root's job trusts.
    ASSERT_TRUE(AsUser(kFileOwner, [&] {
        FaultyFiles failing(Fault{OpKind::Write, 30, FaultMode::Eio, true});
        return RunJob(Video(), {.kind = kScramble, .files = &failing}).result == 0;
    }));
    ASSERT_EQ(StatOf(Record()).owner, kFileOwner);
    ASSERT_NE(ReadFile(Video()), content);
    const CliRun run = RunCli({"recover", Video()});
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_EQ(run.out, ResultLine("ok", U8(msg::kRecoveryRolledBack), Video()));
    ExpectFileAsItWas("root's recovery");
    EXPECT_FALSE(Exists(Record()));
}

TEST_F(SharedFolder, APathThatCannotBeLookedUpGivesTheSystemsReason) {
    // A folder the owner may not search.
    const std::string closed = root / "closed";
    ASSERT_EQ(mkdir(closed.c_str(), 0700), 0);
    WriteFile(closed + "/f.bin", content);
    for (const char* command : {"check", "scramble", "recover"}) {
        const CliRun run = AsOwner({command, closed + "/f.bin"});
        EXPECT_EQ(run.exitCode, 1) << command;
        EXPECT_EQ(run.out,
                  ResultLine("failed", "작업파일이 없거나 파일이 아닙니다.(13)", closed + "/f.bin"))
            << command;
        EXPECT_NE(run.err.find("Permission denied"), std::string::npos) << command << run.err;
    }
}

}  // namespace
}  // namespace varnok::test
