// varnok-cli beside a name reservation held by a job in another PID namespace (a container or a
// sandbox sharing the folder): the reservation's process cannot be looked up from here, so the
// job leaves the name alone, fails as for any file under its output name, and names the
// reservation on standard error. The holder is a real process in a real other PID namespace,
// which needs root; the test is skipped otherwise. A reservation whose process is gone is cleared
// by the next job at its name.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "CliProcess.h"
#include "EngineRunner.h"
#include "OtherPidNamespace.h"
#include "OutputQuoting.h"
#include "RunningProgram.h"
#include "TestFiles.h"
#include "format/Trailer.h"
#include "job/Validation.h"
#include "work/Messages.h"

namespace varnok::test {
namespace {

TEST(CliReservations, AnOutputNameHeldInAnotherPidNamespaceIsLeftAloneAndNamed) {
    if (const std::string why = WhyNoOtherPidNamespace(); !why.empty()) GTEST_SKIP() << why;
    TempDir dir;
    const std::string output = dir / "out";
    ASSERT_EQ(mkdir(output.c_str(), 0700), 0);
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string held;  // the output name the other namespace's job holds
    };
    const std::string work = dir / "a";
    const Case cases[] = {
        {"a scramble in place", {"scramble", work}, work + ".vnv"},
        {"a scramble into an output folder",
         {"scramble", "--output-dir", output, work},
         output + "/a.vnv"},
    };
    const Bytes head = RandomBytes(4096, 11), tail = RandomBytes(4096, 12);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MakeSparseFile(work, kMinScrambleSize, head, tail);
        const std::string folder = c.held.substr(0, c.held.rfind('/'));
        const std::string name = c.held.substr(c.held.rfind('/') + 1);
        RunningProgram holder(
            InOtherPidNamespace({RESERVATION_CHILD_BINARY, "hold", folder, name}));
        ASSERT_EQ(holder.FirstLine(), "reserved") << holder.err();
        const Bytes reservation = ReadFile(c.held);

        const CliRun run = RunCli(c.args);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.out,
                  ResultLine("failed", U8(msg::kOutputExists), console::QuoteForOutput(work)));
        EXPECT_EQ(run.err, "varnok-cli: " + console::QuoteForOutput(c.held) + ": " +
                               U8(msg::kReservedInOtherNamespace) + "\n");
        EXPECT_TRUE(Exists(c.held) && ReadFile(c.held) == reservation);
        EXPECT_TRUE(Exists(work) && FileSize(work) == kMinScrambleSize &&
                    ReadAt(work, 0, head.size()) == head);

        EXPECT_EQ(holder.Finish(), 0) << holder.err();
        std::remove(c.held.c_str());
        std::remove(work.c_str());
    }
}

// A reservation left at an output name by a process that is gone (a move cut off) is no file:
// the next job there clears it and writes its output under the name, also when the output goes
// to another folder than the work file's.
TEST(CliReservations, AStaleReservationAtTheOutputNameIsClearedByTheNextJob) {
    TempDir dir;
    const std::string output = dir / "out";
    ASSERT_EQ(mkdir(output.c_str(), 0700), 0);
    const std::string work = dir / "a";
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string held;
    };
    const Case cases[] = {
        {"a scramble in place", {"scramble", work}, work + ".vnv"},
        {"a scramble into an output folder",
         {"scramble", "--output-dir", output, work},
         output + "/a.vnv"},
    };
    const Bytes head = RandomBytes(4096, 13), tail = RandomBytes(4096, 14);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MakeSparseFile(work, kMinScrambleSize, head, tail);
        const std::string folder = c.held.substr(0, c.held.rfind('/'));
        const std::string name = c.held.substr(c.held.rfind('/') + 1);
        {
            // A process of this namespace reserves the name and ends without moving there.
            RunningProgram holder({RESERVATION_CHILD_BINARY, "hold", folder, name});
            ASSERT_EQ(holder.FirstLine(), "reserved") << holder.err();
            ASSERT_EQ(holder.Finish(), 0) << holder.err();
        }
        ASSERT_TRUE(Exists(c.held));

        const CliRun run = RunCli(c.args);
        EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
        EXPECT_EQ(run.err, "");
        ASSERT_TRUE(Exists(c.held));
        EXPECT_EQ(FileSize(c.held), kMinScrambleSize + kTrailerSize);
        EXPECT_NE(ReadAt(c.held, 0, head.size()), head);
        std::remove(c.held.c_str());
        std::remove(work.c_str());
    }
}

}  // namespace
}  // namespace varnok::test
