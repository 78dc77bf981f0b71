// Every job on the file systems users keep large files on, each a real image mounted the way a
// desktop mounts a drive: xfs and btrfs by the kernel, NTFS, exFAT and FAT32 by their drivers in
// user space (which cannot rename without replacing, refuse or split hard links, and make file
// identities up at each mount), and FAT32 and exFAT by the kernel's own drivers where it has them
// (tests/kernel-drives runs this suite in a virtual machine whose kernel does). Round trips of
// every in-place and new-file job; a process killed at its writes and a move cut off after its
// name was reserved, each leaving one name and the right bytes once the next job has run; a move
// that never replaces a file, also one that appears while the move reserves its name; recovery
// after the drive was mounted again; a nearly full disk, and on btrfs one with room for a job's
// rewrite but not its rollback's; a copy of a file with an access control list onto a drive
// without lists. They need root, loop devices and FUSE, and are skipped otherwise.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "AccessControlList.h"
#include "CaseStep.h"
#include "EngineRunner.h"
#include "FaultyFiles.h"
#include "InPlaceScenarios.h"
#include "LoopFileSystem.h"
#include "Process.h"
#include "SystemCallKill.h"
#include "TestFiles.h"
#include "format/Methods.h"
#include "format/Trailer.h"
#include "job/Validation.h"
#include "platform/Folder.h"
#include "platform/NameReservation.h"
#include "recovery/SideFiles.h"
#include "work/Messages.h"

namespace varnok::test {
namespace {

class FileSystems : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        // As small as each kind's tools allow: a nearly full disk is filled faster.
        const uint64_t megabytes = GetParam() == "xfs" ? 300 : GetParam() == "btrfs" ? 512 : 100;
        disk = std::make_unique<LoopFileSystem>(GetParam(), megabytes);
        if (!disk->usable()) GTEST_SKIP() << "no " << GetParam() << " image here: " << disk->why();
        ASSERT_EQ(mkdir(Folder().c_str(), 0755), 0);
    }

    // The FAT driver in user space writes a few megabytes a second: it gets fewer cases.
    bool Slow() const { return GetParam() == "fat"; }
    // FAT keeps no sparse files.
    bool Fat() const { return Slow() || GetParam() == "kernel_vfat"; }
    // The drivers in user space cannot rename without replacing: moves there reserve names.
    bool Reserves() const { return !LoopFileSystem::KernelDriver(GetParam()); }
    std::vector<std::string> Scenarios(std::vector<std::string> all,
                                       std::vector<std::string> fewer) const {
        return Slow() ? fewer : all;
    }

    std::string Folder() const { return *disk / "d"; }
    std::string In(const std::string& name) const { return Folder() + "/" + name; }
    void Use(const std::string& name) { scenario = MakeInPlaceScenario(name); }
    FileSet Before() const { return {{scenario.workName, &scenario.before}}; }
    FileSet After() const { return {{scenario.finalName, &scenario.after}}; }
    JobSetup JobWith(int32_t kind, platform::FileSystem* files = nullptr) const {
        return {.kind = kind, .password = scenario.password, .files = files};
    }
    JobResult Job(platform::FileSystem* files = nullptr) const {
        return RunJob(In(scenario.workName), JobWith(scenario.kind, files));
    }
    JobResult NextJob() const {
        const std::string path =
            Exists(In(scenario.workName)) ? In(scenario.workName) : In(scenario.finalName);
        return RunRecover(path, JobWith(kCheck));
    }
    bool Holds(const FileSet& files, const std::string& what) const {
        std::string found;
        const bool holds = FolderHolds(Folder(), files, found);
        EXPECT_TRUE(holds) << what << ": found " << found;
        return holds;
    }
    // The folder holds the file before or after the job and nothing else; true: after.
    bool ExpectBeforeOrAfter(const std::string& what) const {
        std::string found;
        const bool after = FolderHolds(Folder(), After(), found);
        EXPECT_TRUE(after || FolderHolds(Folder(), Before(), found)) << what << ": found " << found;
        return after;
    }

    std::unique_ptr<LoopFileSystem> disk;
    // The file's name without .vnv, which its recovery record is named after.
    std::string PlainName() const {
        const std::string& work = scenario.workName;
        return scenario.kind == kScramble ? work : scenario.finalName;
    }
    JobResult KilledAt(const KillAtCall& at, const std::string& what) const {
        const KilledAtCall killed = RunKilledAtCall(KILL_CHILD_BINARY, scenario.kind,
                                                    In(scenario.workName), scenario.password, at);
        EXPECT_TRUE(killed.reached) << what << ": the job never came there";
        EXPECT_TRUE(WIFSIGNALED(killed.status) && WTERMSIG(killed.status) == SIGKILL) << what;
        return NextJob();
    }

    InPlaceScenario scenario;
};

INSTANTIATE_TEST_SUITE_P(Drives, FileSystems, ::testing::ValuesIn(LoopFileSystem::Kinds()),
                         [](const auto& info) { return info.param; });

TEST_P(FileSystems, EveryInPlaceJobRoundTrips) {
    for (const std::string& name :
         Scenarios(InPlaceScenarioNames(), {"Method3Scramble", "Method3Restore"})) {
        Use(name);
        ReplaceFolder(Folder(), Before());
        const JobResult job = Job();
        EXPECT_EQ(job.result, 1) << name << ": " << U8(job.text);
        Holds(After(), name);
        EXPECT_EQ(NextJob().text, msg::kRecoveryNone) << name;
        ReplaceFolder(Folder(), {});
    }
}

TEST_P(FileSystems, NewFilesRoundTrip) {
    Use("Method3Scramble");
    const Bytes& plain = scenario.before;
    WriteFile(In("a.bin"), plain);
    JobResult job =
        RunJob(In("a.bin"),
               {.kind = kScramble, .password = scenario.password, .overwrite = 0, .sameFolder = 1});
    ASSERT_EQ(job.result, 1) << U8(job.text);
    ASSERT_EQ(std::remove(In("a.bin").c_str()), 0);
    const std::string out = *disk / "out";
    ASSERT_EQ(mkdir(out.c_str(), 0755), 0);
    job = RunJob(
        In("a.bin.vnv"),
        {.kind = kRestore, .password = scenario.password, .overwrite = 0, .outputFolder = out});
    ASSERT_EQ(job.result, 1) << U8(job.text);
    EXPECT_TRUE(ReadFile(out + "/a.bin") == plain);
    Holds({{"a.bin.vnv", &scenario.after}}, "beside");
}

TEST_P(FileSystems, AProcessKilledAtItsWritesLeavesOneNameAndTheRightBytes) {
    for (const std::string& name :
         Scenarios({"Method3Scramble", "Method3Restore"}, {"Method3Restore"})) {
        Use(name);
        ReplaceFolder(Folder(), Before());
        FaultyFiles counting;
        ASSERT_EQ(Job(&counting).result, 1) << name;
        const uint64_t writes = counting.Count(OpKind::Write);
        // Kills spread over the job, its first and last writes among them.
        const uint64_t step = std::max<uint64_t>(kStep, writes / (Slow() ? 3 : 8));
        for (uint64_t n = 1; n <= writes + step - 1; n += step) {
            const uint64_t at = std::min(n, writes);
            const std::string what = name + " killed after write " + std::to_string(at) + " of " +
                                     std::to_string(writes);
            ReplaceFolder(Folder(), Before());
            const int status = RunKilledChild(KILL_CHILD_BINARY, scenario.kind, at,
                                              In(scenario.workName), scenario.password);
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << what;
            const JobResult next = NextJob();
            EXPECT_EQ(next.result, 1) << what << ": " << U8(next.text);
            ExpectBeforeOrAfter(what);
        }
    }
}

TEST_P(FileSystems, AMoveCutOffAfterItsReservationLeavesOneName) {
    if (Slow())
        GTEST_SKIP() << "the same reservations as on exFAT and NTFS, at a tenth of the speed";
    Use("Method3Scramble");
    // A process that reserved the new name and was gone before its rename.
    const auto reservedAndGone = [this] {
        const pid_t child = fork();
        if (child == 0) {
            const platform::Folder folder = platform::OpenFolder(U16(Folder() + "/"));
            _exit(platform::ReserveName(folder, U16(scenario.finalName)) ? 0 : 1);
        }
        int status = 0;
        return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    };
    // Beside a file never worked on: the scramble takes the name all the same.
    ReplaceFolder(Folder(), Before());
    ASSERT_TRUE(reservedAndGone());
    JobResult job = Job();
    EXPECT_EQ(job.result, 1) << U8(job.text);
    Holds(After(), "a reservation beside a plain file");
    // Beside a file whose job was cut off: recovery rolls it back and leaves one name.
    ReplaceFolder(Folder(), Before());
    FaultyFiles failing(Fault{OpKind::Write, 30, FaultMode::Eio, true});
    ASSERT_EQ(Job(&failing).result, 0);
    ASSERT_TRUE(reservedAndGone());
    job = NextJob();
    EXPECT_EQ(job.recoveryText.empty() ? job.text : job.recoveryText, msg::kRecoveryRolledBack);
    Holds(Before(), "a reservation beside an interrupted job");
}

// A move never replaces a file under its target name: one that was there before, nor one that
// appears between the check that the name is free and the create of its reservation (the
// drivers in user space move over reservations). Created without O_EXCL, the reservation would
// open that file and write its line over the file's first bytes.
TEST_P(FileSystems, AMoveNeverReplacesAFileThereOrAppearingMeanwhile) {
    const Bytes moved = RandomBytes(3000, 1);
    const Bytes theirs = RandomBytes(3000, 2);
    const auto move = [this] {
        const platform::Folder folder = platform::OpenFolder(U16(Folder() + "/"));
        return platform::MoveNoReplace(folder, u"a", u"b") ? 0 : platform::LastError();
    };
    const auto expectBoth = [&](const std::string& what) {
        std::vector<std::string> names = FileNames(Folder());
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"a", "b"})) << what;
        EXPECT_TRUE(ReadFile(In("a")) == moved) << what;
        EXPECT_TRUE(ReadFile(In("b")) == theirs) << what;
    };

    ReplaceFolder(Folder(), {{"a", &moved}, {"b", &theirs}});
    EXPECT_EQ(move(), EEXIST);
    expectBoth("a file there before");

    ReplaceFolder(Folder(), {{"a", &moved}});
    const StoppedAtCall stopped =
        RunStoppedAtCall(move, {CallKind::Create, "b"}, [&] { WriteFile(In("b"), theirs); });
    if (!Reserves()) {
        // The kernel's drivers rename without replacing: the move creates nothing.
        EXPECT_FALSE(stopped.reached);
        EXPECT_EQ(stopped.exitCode, 0);
        EXPECT_EQ(FileNames(Folder()), std::vector<std::string>{"b"});
        return;
    }
    ASSERT_TRUE(stopped.reached) << "the move made no reservation";
    EXPECT_EQ(stopped.exitCode, EEXIST);
    expectBoth("a file appearing before the reservation's create");
}

// A reservation is created and then written: a kill between the two leaves an empty file under
// the name, which the next job must tell from a file of the user's and clear.
TEST_P(FileSystems, AKillBetweenAReservationsCreateAndItsLineLeavesOneName) {
    if (!Reserves()) GTEST_SKIP() << "this file system renames without replacing: no reservations";
    struct Case {
        std::string scenario;
        bool record;  // the move of the recovery record to its name, else the file's last move
    };
    const std::vector<Case> cases = Slow() ? std::vector<Case>{{"Method3Restore", false}}
                                           : std::vector<Case>{{"Method3Scramble", true},
                                                               {"Method3Scramble", false},
                                                               {"Method3Restore", true},
                                                               {"Method3Restore", false}};
    for (const Case& c : cases) {
        Use(c.scenario);
        const std::string reserved =
            c.record ? U8(RecordName(U16(PlainName()))) : scenario.finalName;
        const std::string what = c.scenario + " killed before the line of " + reserved;
        ReplaceFolder(Folder(), Before());
        const JobResult next = KilledAt({CallKind::Write, reserved}, what);
        EXPECT_EQ(next.result, 1) << what << ": " << U8(next.text);
        ExpectBeforeOrAfter(what);
    }
}

// A scramble killed after its move is finished by the next job: its walk reads both blocks,
// the last up to the size before, and the trailer is put there. fusefat put that write early
// on a file of this size (inside the last block), so the job was reported finished and the file
// failed its check. Also with the trailer lost (zeros where it stands), which must be written.
TEST_P(FileSystems, AScrambleKilledAfterItsMoveIsFinishedAndChecks) {
    scenario = MakeScrambleOfSize(20'481'234);
    for (const bool trailerLost : {false, true}) {
        const std::string what = trailerLost ? "its trailer lost" : "as the kill left it";
        ReplaceFolder(Folder(), Before());
        const KilledAtCall killed = RunKilledAtCall(
            KILL_CHILD_BINARY, scenario.kind, In(scenario.workName), scenario.password,
            {CallKind::Remove, U8(RecordName(U16(PlainName())))});
        ASSERT_TRUE(killed.reached) << what;
        if (trailerLost) {
            WriteAt(In(scenario.finalName), scenario.before.size(), Bytes(kTrailerSize, 0));
        }
        const JobResult next = NextJob();
        EXPECT_EQ(next.text, msg::kRecoveryFinished) << what << ": " << U8(next.text);
        Holds(After(), what);
    }
}

// Names up to the longest a file name may have. The NTFS driver replaces a file under a long
// name by way of a temporary name that it cuts down and then cannot find again: a job leaves
// nothing there.
TEST_P(FileSystems, AJobUnderALongNameLeavesOneName) {
    if (Fat()) GTEST_SKIP() << "FAT takes no sparse files; its long names have a case of their own";
    // A path holds at most 259 characters: the jobs are given the names alone.
    const std::string outside = std::filesystem::current_path();
    ASSERT_EQ(chdir(Folder().c_str()), 0);
    // Scrambled names of 238, 242 and 255 bytes, restored ones of 234, 238 and 251; the record
    // of the first has a name of 251 bytes, the others the short form.
    for (const size_t length : {234, 238, 251}) {
        const std::string plain(length, 'n');
        const std::string scrambled = plain + ".vnv";
        ReplaceFolder(Folder(), {});
        MakeSparseFile(In(plain), kMinScrambleSize, {}, {});
        for (const auto& [kind, from, to] :
             {std::tuple{kScramble, plain, scrambled}, std::tuple{kRestore, scrambled, plain}}) {
            const std::string what =
                std::to_string(from.size()) + " bytes, job " + std::to_string(kind);
            const JobResult job = RunJob(from, {.kind = kind});
            EXPECT_EQ(job.result, 1) << what << ": " << U8(job.text);
            EXPECT_EQ(FileNames(Folder()), std::vector<std::string>{to}) << what;
        }
    }
    ASSERT_EQ(chdir(outside.c_str()), 0);
}

// A name whose output name would be longer than any file system takes is refused before the
// job starts. FAT's drivers (fusefat, the kernel's vfat) answer a look-up of such a name with
// "nothing there", so the job ran to its end and failed at its move.
TEST_P(FileSystems, AnOutputNameTooLongForTheDriveIsRefusedUpFront) {
    const std::string outside = std::filesystem::current_path();
    ASSERT_EQ(chdir(Folder().c_str()), 0);
    struct Case {
        size_t length;  // of the name the job is given; its output adds ".vnv"
        bool beside;    // a new file beside it, else in place
    };
    for (const Case& c : {Case{252, false}, Case{255, false}, Case{252, true}}) {
        const std::string name(c.length, 'n');
        const std::string what =
            std::to_string(c.length) + " bytes" + (c.beside ? ", beside" : ", in place");
        ReplaceFolder(Folder(), {});
        WriteFile(name, Bytes(kMinScrambleSize, 7));
        const JobResult job =
            RunJob(name, {.kind = kScramble, .overwrite = c.beside ? 0 : 1, .sameFolder = 1});
        EXPECT_EQ(job.text, WithCode(msg::kCannotCreate, ENAMETOOLONG))
            << what << ": " << U8(job.text);
        EXPECT_EQ(FileNames(Folder()), std::vector<std::string>{name}) << what;
    }
    ASSERT_EQ(chdir(outside.c_str()), 0);
}

// Some drivers in user space (exfat-fuse) hand out a file's identity in the order names are
// looked up after a mount: with other names looked up first, the file has another identity than
// its record holds, and is found by its names, its size and its bytes.
TEST_P(FileSystems, AnInterruptedJobIsRecoveredAfterTheDriveIsMountedAgain) {
    const std::string others = *disk / "others";
    ASSERT_EQ(mkdir(others.c_str(), 0755), 0);
    for (const char* name : {"1", "2", "3"}) WriteFile(others + "/" + name, Bytes(1, 1));
    for (const std::string& name :
         Scenarios({"Method3Scramble", "Method3Restore", "Method1Restore"}, {"Method3Scramble"})) {
        // FAT, slow, runs the harder case alone: the file comes back under another identity.
        for (const bool othersFirst :
             Slow() ? std::vector<bool>{true} : std::vector<bool>{false, true}) {
            const std::string what = name + (othersFirst ? ", other names looked up first" : "");
            Use(name);
            ReplaceFolder(Folder(), Before());
            // The job's last write fails, and every one after it, so it cannot roll back.
            FaultyFiles counting;
            ASSERT_EQ(Job(&counting).result, 1) << what;
            ReplaceFolder(Folder(), Before());
            FaultyFiles failing(
                Fault{OpKind::Write, counting.Count(OpKind::Write), FaultMode::Eio, true});
            ASSERT_EQ(Job(&failing).result, 0) << what;
            struct stat job;
            ASSERT_EQ(stat(In(scenario.workName).c_str(), &job), 0) << what;
            ASSERT_TRUE(disk->Remount()) << disk->why();
            if (othersFirst) {
                for (const std::string& other : FileNames(others)) {
                    struct stat st;
                    ASSERT_EQ(stat((others + "/" + other).c_str(), &st), 0) << what;
                }
                struct stat now;
                ASSERT_EQ(stat(In(scenario.workName).c_str(), &now), 0) << what;
                // The driver these cases are for: the file is known by another identity now.
                if (GetParam() == "exfat") {
                    EXPECT_NE(now.st_ino, job.st_ino) << what;
                }
            }
            const JobResult next = NextJob();
            EXPECT_EQ(next.text, msg::kRecoveryRolledBack) << what << ": " << U8(next.text);
            Holds(Before(), what);
        }
    }
}

TEST_P(FileSystems, ANearlyFullDiskNeverLeavesAFileAltered) {
    for (const std::string& name :
         Scenarios({"Method3Scramble", "Method3Restore"}, {"Method3Scramble"})) {
        Use(name);
        const std::vector<uint64_t> frees =
            Slow()
                ? std::vector<uint64_t>{uint64_t{1} << 20}
                : std::vector<uint64_t>{uint64_t{1} << 20, uint64_t{12} << 20, uint64_t{40} << 20};
        for (const uint64_t free : frees) {
            const std::string what = name + " with " + std::to_string(free >> 20) + " MiB free";
            disk->RemoveFiller();
            ReplaceFolder(Folder(), Before());
            disk->LeaveFree(free);
            const JobResult job = Job();
            // Either done, or refused or rolled back with the file as it was.
            if (job.result == 1) {
                Holds(After(), what);
            } else {
                EXPECT_EQ(job.ioError, ENOSPC) << what << ": " << U8(job.text);
                Holds(Before(), what);
            }
            disk->RemoveFiller();
        }
    }
}

// Where the file system copies on write (btrfs), every block a job rewrites takes new space, and
// a rollback's rewrite of the same blocks takes as much again before the first copies are
// freed. A job with room for its own rewrite but not for a rollback's is refused before it
// writes anything: it could not be undone once begun. With room for both it runs.
TEST(CopyOnWriteDrive, AJobWithRoomForItsRewriteButNotForARollbackIsRefusedBeforeWriting) {
    LoopFileSystem disk("btrfs", 512);
    if (!disk.usable()) GTEST_SKIP() << "no btrfs image here: " << disk.why();
    const std::string folder = disk / "d";
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    const std::string work = folder + "/a.bin";
    // Eight end blocks at each end: 164 MB rewritten, in a sparse file of 8.3 GB.
    constexpr uint64_t kSize = 8'300'000'000;
    const uint64_t rewritten = 2 * static_cast<uint64_t>(EndBlocksFor(kSize)) * kMethod3BlockLength;
    // What the file system keeps of its own as it writes, and the record, fit in this.
    constexpr uint64_t kBookkeeping = uint64_t{16} << 20;
    const Bytes head = RandomBytes(4096, 91);
    const Bytes tail = RandomBytes(4096, 92);
    struct Case {
        const char* what;
        uint64_t free;
        bool runs;
    };
    const Case cases[] = {
        {"room for one rewrite and a half", rewritten + rewritten / 2 + kBookkeeping, false},
        {"room for two rewrites", 2 * rewritten + 4 * kBookkeeping, true},
    };
    for (const Case& c : cases) {
        disk.RemoveFiller();
        std::remove(work.c_str());
        std::remove((work + ".vnv").c_str());
        MakeSparseFile(work, kSize, head, tail);
        disk.LeaveFree(c.free);
        FaultyFiles counting;
        const JobResult job = RunJob(work, {.kind = kScramble, .files = &counting});
        const std::string what = std::string(c.what) + " (" + std::to_string(disk.Free() >> 20) +
                                 " MiB free after): " + U8(job.text);
        if (c.runs) {
            EXPECT_EQ(job.result, 1) << what;
            EXPECT_EQ(FileNames(folder), std::vector<std::string>{"a.bin.vnv"}) << what;
            continue;
        }
        EXPECT_EQ(job.result, 0) << what;
        EXPECT_EQ(job.ioError, ENOSPC) << what;
        EXPECT_EQ(counting.Count(OpKind::Write), 0u) << what;
        EXPECT_EQ(FileNames(folder), std::vector<std::string>{"a.bin"}) << what;
        struct stat st;
        ASSERT_EQ(stat(work.c_str(), &st), 0) << what;
        EXPECT_EQ(static_cast<uint64_t>(st.st_size), kSize) << what;
        EXPECT_TRUE(ReadAt(work, 0, head.size()) == head) << what;
        EXPECT_TRUE(ReadAt(work, kSize - tail.size(), tail.size()) == tail) << what;
    }
}

// Under an access control list the group bits of a file's mode are the list's mask, not what
// its group may do. A copy of such a file onto a drive that keeps modes but no lists (btrfs
// mounted without them) gives its group nothing: 0600 with user 1000 allowed to read and write
// is shown as 0660, and the copy must not become 0640, readable by a group the source kept out.
TEST(DriveWithoutAccessLists, ACopyOfAFileWithAListIsNoMoreOpenThanItsSource) {
    LoopFileSystem disk("btrfs", 512);
    if (!disk.usable()) GTEST_SKIP() << "no btrfs image here: " << disk.why();
    const ProcessRun remount = RunProcess({"mount", "-o", "remount,noacl", disk.path()});
    ASSERT_EQ(remount.exitCode, 0) << remount.err;
    TempDir dir;
    const std::string source = dir / "a.bin";
    MakeSparseFile(source, kMinScrambleSize, {}, {});
    ASSERT_EQ(chmod(source.c_str(), 0600), 0);
    const Bytes list = OwnerAndUser1000MayWrite();
    if (setxattr(source.c_str(), kAccessListAttribute, list.data(), list.size(), 0) != 0) {
        GTEST_SKIP() << "no access control lists under " << dir.path();
    }
    struct stat st;
    ASSERT_EQ(stat(source.c_str(), &st), 0);
    ASSERT_EQ(st.st_mode & 0777, 0660u);
    const mode_t umaskBefore = umask(022);
    const JobResult job =
        RunJob(source, {.kind = kScramble, .overwrite = 0, .outputFolder = disk.path()});
    umask(umaskBefore);
    ASSERT_EQ(job.result, 1) << U8(job.text);
    const std::string copy = disk / "a.bin.vnv";
    ASSERT_EQ(stat(copy.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_TRUE(AccessControlListOf(copy).empty());
}

}  // namespace
}  // namespace varnok::test
