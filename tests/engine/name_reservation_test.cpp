// Name reservations (NameReservation.h) judged by the boot and the PID namespace they were made
// in: a reservation is judged stale from this process's /proc only when it was made in this
// process's PID namespace; one of an earlier boot is always stale; one made in another namespace
// in this boot keeps its name, and a job that needs the name says so. Lines written by earlier
// releases, which name no namespace, are judged as they always were.
//
// The tests across namespaces run real processes in a real other PID namespace (unshare --pid
// --fork --mount-proc), which needs root; they are skipped otherwise.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "EngineRunner.h"
#include "OtherPidNamespace.h"
#include "Process.h"
#include "RunningProgram.h"
#include "TestFiles.h"
#include "job/Validation.h"
#include "platform/FileService.h"
#include "platform/Folder.h"
#include "platform/NameReservation.h"
#include "work/Messages.h"

namespace varnok::test {
namespace {

using namespace platform;

const std::string kMagic = "varnok name reservation";
// A boot id that is not this boot's.
const std::string kEarlierBoot = "00000000-0000-4000-8000-000000000000";

std::string FirstLineOf(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

// This process as /proc shows it, read here without the engine's help.
struct ThisProcess {
    std::string boot = FirstLineOf("/proc/sys/kernel/random/boot_id");
    std::string pid = std::to_string(getpid());
    std::string started = StartedField();
    std::string pidNamespace = PidNamespace();

    static std::string StartedField() {
        const std::string stat = FirstLineOf("/proc/self/stat");
        std::istringstream fields(stat.substr(stat.rfind(')') + 2));
        std::string field;
        for (int i = 3; i <= 22; ++i) fields >> field;
        return field;
    }
    static std::string PidNamespace() {
        struct stat st;
        return stat("/proc/self/ns/pid", &st) == 0 ? std::to_string(st.st_ino) : "";
    }
    // Some other PID namespace than this one.
    std::string OtherPidNamespace() const { return std::to_string(std::stoull(pidNamespace) + 1); }
};

// A reservation line of these fields, as a job writes it.
std::string Line(const std::vector<std::string>& fields) {
    std::string line = kMagic;
    for (const std::string& field : fields) line += " " + field;
    return line + "\n";
}

void WriteText(const std::string& path, const std::string& text) {
    WriteFile(path, Bytes(text.begin(), text.end()));
}

// The file's bytes; "" when there is none.
std::string ReadText(const std::string& path) {
    if (!Exists(path)) return std::string();
    const Bytes bytes = ReadFile(path);
    return std::string(bytes.begin(), bytes.end());
}

TEST(NameReservation, ItsLineNamesThePidNamespaceAfterWhatEarlierReleasesRead) {
    TempDir dir;
    const Folder folder = OpenFolder(U16(dir.path() + "/"));
    ASSERT_TRUE(ReserveName(folder, u"r"));
    const ThisProcess self;
    ASSERT_FALSE(self.pidNamespace.empty());
    EXPECT_EQ(ReadText(dir / "r"), Line({self.boot, self.pid, self.started, self.pidNamespace}));
}

TEST(NameReservation, IsStaleOnlyWhereItsProcessCanBeLookedUpOrItsBootIsOver) {
    const ThisProcess self;
    ASSERT_FALSE(self.pidNamespace.empty());
    const std::string otherNamespace = self.OtherPidNamespace();
    // A start time no process here has: the process id now names another process, or none.
    const std::string neverStarted = "0";
    struct Case {
        const char* what;
        std::string line;
        bool removed;
    };
    const Case cases[] = {
        {"this process, in this namespace",
         Line({self.boot, self.pid, self.started, self.pidNamespace}), false},
        {"a process gone, in this namespace",
         Line({self.boot, self.pid, neverStarted, self.pidNamespace}), true},
        {"a process of another namespace, in this boot",
         Line({self.boot, self.pid, neverStarted, otherNamespace}), false},
        {"a process of another namespace whose id is one here",
         Line({self.boot, self.pid, self.started, otherNamespace}), false},
        {"a process of another namespace, in an earlier boot",
         Line({kEarlierBoot, self.pid, self.started, otherNamespace}), true},
        {"this namespace, in an earlier boot",
         Line({kEarlierBoot, self.pid, self.started, self.pidNamespace}), true},
        {"an earlier release's line, of this process", Line({self.boot, self.pid, self.started}),
         false},
        {"an earlier release's line, its process gone", Line({self.boot, self.pid, neverStarted}),
         true},
        {"an earlier release's line, of an earlier boot",
         Line({kEarlierBoot, self.pid, self.started}), true},
        {"a line cut short", Line({self.boot}), true},
    };
    TempDir dir;
    const Folder folder = OpenFolder(U16(dir.path() + "/"));
    for (const Case& c : cases) {
        WriteText(dir / "r", c.line);
        EXPECT_EQ(RemoveStaleReservation(folder, u"r"), c.removed) << c.what;
        EXPECT_EQ(Exists(dir / "r"), !c.removed) << c.what;
        std::remove((dir / "r").c_str());
    }
}

TEST(NameReservationAcrossPidNamespaces, OneHeldInAnotherNamespaceKeepsItsNameHere) {
    if (const std::string why = WhyNoOtherPidNamespace(); !why.empty()) GTEST_SKIP() << why;
    TempDir dir;
    const Folder folder = OpenFolder(U16(dir.path() + "/"));
    const std::string name = "a.vnv";
    struct Case {
        const char* what;
        std::function<void()> judge;
    };
    const Case cases[] = {
        {"the look for a free name",
         [&] { EXPECT_FALSE(RemoveStaleReservation(folder, U16(name))); }},
        {"a move onto the name",
         [&] {
             WriteText(dir / "source", "source");
             EXPECT_FALSE(MoveOverReservation(folder, u"source", U16(name)));
             EXPECT_EQ(LastError(), EEXIST);
             EXPECT_TRUE(Exists(dir / "source"));
         }},
        {"a scramble whose output takes the name",
         [&] {
             // The smallest file a scramble takes, with data only at its ends.
             const Bytes head = RandomBytes(4096, 6), tail = RandomBytes(4096, 7);
             MakeSparseFile(dir / "a", kMinScrambleSize, head, tail);
             const JobResult job = RunJob(dir / "a", {.kind = kScramble});
             EXPECT_EQ(job.result, 0);
             EXPECT_EQ(U8(job.text), U8(msg::kOutputExists));
             EXPECT_EQ(job.notes, std::vector<std::string>{(dir / name) + ": " +
                                                           U8(msg::kReservedInOtherNamespace)});
             ASSERT_TRUE(Exists(dir / "a"));
             EXPECT_EQ(FileSize(dir / "a"), kMinScrambleSize);
             EXPECT_EQ(ReadAt(dir / "a", 0, head.size()), head);
             EXPECT_EQ(ReadAt(dir / "a", kMinScrambleSize - tail.size(), tail.size()), tail);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RunningProgram holder(
            InOtherPidNamespace({RESERVATION_CHILD_BINARY, "hold", dir.path(), name}));
        ASSERT_EQ(holder.FirstLine(), "reserved") << holder.err();
        const std::string held = ReadText(dir / name);
        // The holder is the first process of its namespace: here, process 1 is another one.
        std::istringstream fields(held.substr(std::min(held.size(), kMagic.size())));
        std::string boot, pid;
        ASSERT_TRUE(held.rfind(kMagic + " ", 0) == 0 && fields >> boot >> pid) << held;
        ASSERT_EQ(pid, "1") << held;

        c.judge();
        EXPECT_EQ(ReadText(dir / name), held);
        EXPECT_EQ(holder.Finish(), 0) << holder.err();
        for (const std::string& left : FileNames(dir.path())) std::remove((dir / left).c_str());
    }
}

TEST(NameReservationAcrossPidNamespaces, AJobInAnotherNamespaceKeepsOnesItCannotJudge) {
    if (const std::string why = WhyNoOtherPidNamespace(); !why.empty()) GTEST_SKIP() << why;
    const ThisProcess self;
    ASSERT_FALSE(self.pidNamespace.empty());
    TempDir dir;
    const Folder folder = OpenFolder(U16(dir.path() + "/"));
    struct Case {
        const char* what;
        std::function<void()> reserve;
        std::string judged;
    };
    const Case cases[] = {
        {"held by this process", [&] { ASSERT_TRUE(ReserveName(folder, u"r")); }, "kept"},
        {"of this namespace, its process gone",
         [&] {
             WriteText(dir / "r", Line({self.boot, self.pid, "0", self.pidNamespace}));
         },
         "kept"},
        {"of an earlier boot",
         [&] {
             WriteText(dir / "r", Line({kEarlierBoot, self.pid, self.started, self.pidNamespace}));
         },
         "removed"},
    };
    for (const Case& c : cases) {
        c.reserve();
        const std::string line = ReadText(dir / "r");
        const ProcessRun run =
            RunProcess(InOtherPidNamespace({RESERVATION_CHILD_BINARY, "clear", dir.path(), "r"}));
        EXPECT_EQ(run.exitCode, 0) << c.what << ": " << run.err;
        EXPECT_EQ(run.out, c.judged + "\n") << c.what;
        EXPECT_EQ(Exists(dir / "r"), c.judged == "kept") << c.what;
        if (c.judged == "kept") {
            EXPECT_EQ(ReadText(dir / "r"), line) << c.what;
        }
        std::remove((dir / "r").c_str());
    }
}

}  // namespace
}  // namespace varnok::test
