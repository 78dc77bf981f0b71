// Jobs on the kernel's own vfat and exfat drivers, the ones Debian's desktops mount USB disks
// with, in a small virtual machine the test boots (GuestMachine): varnok-cli's round trip on a
// file with a long Hangul name, and power cuts across an in-place scramble and restore. A power
// cut kills the whole machine at the entry of a chosen change of the job (every sync, move,
// size change, reservation, creation and removal, and just after the job's end), so what the
// guest had not written out is lost; the next boot runs varnok-cli's recover and the
// folder must then hold exactly the file before or after the job, under its one name, and
// nothing else. Skipped, with what is missing, where qemu, busybox or the kernel package are
// not to be had.
#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "EngineRunner.h"
#include "InPlaceScenarios.h"
#include "KernelDriveFixture.h"
#include "Process.h"
#include "TestFiles.h"

namespace varnok::test {
namespace {

// What the guest prints for the last step of the job or a state; see guest_job.cpp.
constexpr const char* kStateBefore = "@varnok state before";
constexpr const char* kStateAfter = "@varnok state after";

INSTANTIATE_TEST_SUITE_P(KernelDrives, KernelDrive, ::testing::Values("vfat", "exfat"),
                         [](const auto& info) { return info.param; });

// Scramble, check and restore with varnok-cli, the drive taken out and put back in between:
// every step succeeds, one name at a time, and the file comes back byte for byte.
TEST_P(KernelDrive, VarnokCliRoundTripsAFileWithALongHangulName) {
    const std::string name =
        "한글로 된 아주 긴 이름의 동영상 파일 2024년 여름 휴가 (최종 편집본).mp4";
    std::ofstream(*work / "password") << "비밀번호 pw\n";
    auto machine =
        Boot("n='" + name + "'\n" + "pw='" + (*work / "password") +
             "'\n"
             "names() { say \"names $(ls -A \"$d\" | tr '\\n' '|')\"; }\n"
             "head -c 20480999 /dev/urandom > /tmp/plain\n"
             "cp /tmp/plain \"$d/$n\" && sync\n"
             "\"$cli\" scramble --password-file \"$pw\" \"$d/$n\"; say \"step scramble $?\"\n"
             "names\n"
             "cmp -s /tmp/plain \"$d/$n.vnv\"; say \"step differs $?\"\n"
             "umount \"$m\" && mount -t " +
             Kind().mountType + " -o " + Kind().mountOptions +
             " /dev/vda \"$m\"; say \"step remount $?\"\n"
             "\"$cli\" check --password-file \"$pw\" \"$d/$n.vnv\"; say \"step check $?\"\n"
             "\"$cli\" restore --password-file \"$pw\" \"$d/$n.vnv\"; say \"step restore $?\"\n"
             "names\n"
             "cmp /tmp/plain \"$d/$n\"; say \"step same $?\"\n");
    // Each step, in order, with the exit status it must have.
    const std::vector<std::pair<std::string, std::string>> steps = {
        {"step scramble", "0"}, {"names", name + ".vnv|"}, {"step differs", "1"},
        {"step remount", "0"},  {"step check", "0"},       {"step restore", "0"},
        {"names", name + "|"},  {"step same", "0"},
    };
    for (const auto& [marker, expected] : steps) {
        const auto line = machine->WaitFor(marker);
        ASSERT_TRUE(line) << marker << "\n" << machine->Transcript();
        EXPECT_EQ(line->substr(std::string("@varnok ").size() + marker.size() + 1), expected)
            << marker << "\n"
            << machine->Transcript();
    }
    EXPECT_TRUE(machine->WaitFor("script-end 0")) << machine->Transcript();
}

// Names the kernel's FAT drivers treat their own way: a name whose output would pass 255
// characters (the drivers answer its look-up with "nothing there") is refused before the job
// with code 36, one that fits runs; and an output name that differs from a file already there
// only in case (the drivers take them for one name) never replaces that file.
TEST_P(KernelDrive, LongNamesAndNamesThatDifferInCaseOnly) {
    std::ofstream(*work / "password") << "pw\n";
    auto machine =
        Boot("pw='" + (*work / "password") +
             "'\n"
             "head -c 20480000 /dev/urandom > /tmp/plain\n"
             "head -c 20480001 /dev/urandom > /tmp/other\n"
             "names() { ls -A \"$d\" | awk '{ printf \"%d|\", length($0) }'; }\n"
             "cd \"$d\"  # a path holds at most 259 characters: the jobs are given names alone\n"
             "for length in 251 252 255; do\n"
             "  n=$(head -c $length /dev/zero | tr '\\0' n)\n"
             "  rm -f \"$d\"/* && cp /tmp/plain \"$d/$n\" && sync\n"
             "  said=$(\"$cli\" scramble --password-file \"$pw\" \"$n\" 2> /dev/null); status=$?\n"
             "  say \"long $length $status $(echo \"$said\" | cut -f2) $(names)\"\n"
             "done\n"
             "rm -f ./*\n"
             "cp /tmp/other movie.mp4 && \"$cli\" scramble --password-file \"$pw\" movie.mp4 > "
             "/dev/null\n"
             "cp movie.mp4.vnv /tmp/other.vnv && cp /tmp/plain Movie.MP4 && sync\n"
             "said=$(\"$cli\" scramble --password-file \"$pw\" Movie.MP4 | cut -f1-2)\n"
             "say \"case scramble $said $(ls -A | tr '\\n' '|')\"\n"
             "said=$(\"$cli\" restore --password-file \"$pw\" movie.mp4.vnv | cut -f1-2)\n"
             "say \"case restore $said $(ls -A | tr '\\n' '|')\"\n"
             "cmp -s /tmp/plain Movie.MP4 && cmp -s /tmp/other.vnv movie.mp4.vnv\n"
             "say \"case same $?\"\n");
    const std::string tooLong = "출력 파일을 생성할 수 없습니다.(36) ";
    const std::string taken = "failed\t출력 경로에 같은 이름의 파일이 이미 존재합니다.";
    // Each line, in order, as it must read (lengths of the names left, each followed by '|').
    const std::vector<std::string> lines = {
        "long 251 0 변조 완료 (변조방법 : 방법3) 255|",
        "long 252 1 " + tooLong + "252|",
        "long 255 1 " + tooLong + "255|",
        "case scramble " + taken + " Movie.MP4|movie.mp4.vnv|",
        "case restore " + taken + " Movie.MP4|movie.mp4.vnv|",
        "case same 0",
    };
    for (const std::string& expected : lines) {
        const std::string marker = expected.substr(0, expected.find(' ', 5));
        const auto line = machine->WaitFor(marker);
        ASSERT_TRUE(line) << marker << "\n" << machine->Transcript();
        EXPECT_EQ(*line, "@varnok " + expected) << machine->Transcript();
    }
    EXPECT_TRUE(machine->WaitFor("script-end 0")) << machine->Transcript();
}

// The drive suite (tests/drives: round trips, processes killed at their writes, long names,
// recovery after a remount, a nearly full disk) on the kernel's own driver, run in the machine,
// where the suite finds the driver and mounts its images through it. Its images and files are
// in the machine's memory, which is made larger for them.
TEST_P(KernelDrive, TheDriveSuitePassesOnTheKernelsDriver) {
    const std::string kind = "kernel_" + GetParam();
    auto machine =
        Boot(std::string("export PATH=/usr/sbin:/usr/bin:/sbin:/bin\n") + "'" + DRIVE_TESTS_BINARY +
                 "' --gtest_filter='Drives/FileSystems.*/" + kind + "'\nsay \"suite $?\"\n",
             false, {}, 1536);
    const auto ended = machine->WaitFor(std::vector<std::string>{"suite"}, 3600);
    ASSERT_TRUE(ended) << machine->Transcript();
    EXPECT_EQ(*ended, "@varnok suite 0") << machine->Transcript();
    // Cases ran (a filter that matches nothing passes too), and how many.
    const std::string transcript = machine->Transcript();
    const size_t running = transcript.find("[==========] Running ");
    ASSERT_NE(running, std::string::npos) << transcript;
    const int cases = std::stoi(transcript.substr(running + 21));
    EXPECT_GE(cases, 10) << transcript;
    const size_t passed = transcript.find("[  PASSED  ] ");
    ASSERT_NE(passed, std::string::npos) << transcript;
    std::cout << kind << ": " << cases << " cases, "
              << transcript.substr(passed, transcript.find('\n', passed) - passed) << "\n";
}

// The changes to cut at (from 1), from the "@varnok changes ..." line of a whole job: every
// one that is not a write (each sync, move, size change, reservation, creation and removal) and
// one past the last (a cut just after the job's end, before anything else is written out). A
// cut at a write leaves the disk as a cut at the next sync does, since the guest writes nothing
// out unasked (guest-init.sh turns periodic write-back off), so writes are not cut at.
std::vector<uint64_t> CutPoints(const std::string& changesLine) {
    std::istringstream words(changesLine.substr(std::string("@varnok changes").size()));
    std::vector<uint64_t> points;
    uint64_t n = 0;
    for (std::string change; words >> change;) {
        ++n;
        if (change != "write") points.push_back(n);
    }
    points.push_back(n + 1);
    return points;
}

// A series of power cuts across one in-place scenario's job. The first boot runs the whole job,
// which lists its changes, and cuts at the first; each later boot recovers and judges the cut
// before it, then cuts at the next point; a last boot judges the last cut.
class PowerCutSeries : public KernelDrive {
protected:
    void RunSeries(const std::string& name) {
        const InPlaceScenario scenario = MakeInPlaceScenario(name);
        std::string passwordOption;
        if (!scenario.password.empty()) {
            std::ofstream(*work / "password") << U8(scenario.password) << "\n";
            passwordOption = "--password-file '" + (*work / "password") + "' ";
        }
        const std::string prepare = "\"$job\" prepare " + name + " \"$d\"\n";
        const std::string state = "\"$job\" state " + name + " \"$d\"\n";
        const auto run = [&](uint64_t cut) {
            return "\"$job\" run " + name + " \"$d\" " + std::to_string(cut) + "\n";
        };
        // The next job: varnok-cli's recover on the file under whichever name it has.
        const std::string recover = "f=\"$d/" + scenario.workName + "\"; [ -e \"$f\" ] || f=\"$d/" +
                                    scenario.finalName + "\"\n\"$cli\" recover " + passwordOption +
                                    "\"$f\" > /dev/null; say \"recovered $?\"\n";

        auto machine = Boot(prepare + run(0) + state + prepare + run(1));
        const auto changes = machine->WaitFor("changes");
        ASSERT_TRUE(changes) << machine->Transcript();
        const auto whole = machine->WaitFor("state");
        ASSERT_TRUE(whole) << machine->Transcript();
        ASSERT_EQ(*whole, kStateAfter) << name << ", the whole job\n" << machine->Transcript();
        const std::vector<uint64_t> points = CutPoints(*changes);
        std::string what = CutPowerAtStop(*machine, name, 1);

        for (size_t next = 1; next <= points.size(); ++next) {
            const bool last = next == points.size();
            machine = Boot(recover + state + (last ? "" : prepare + run(points[next])));
            const auto recovered = machine->WaitFor("recovered");
            ASSERT_TRUE(recovered) << what << "\n" << machine->Transcript();
            EXPECT_EQ(*recovered, "@varnok recovered 0") << what << "\n" << machine->Transcript();
            const auto after = machine->WaitFor("state");
            ASSERT_TRUE(after) << what << "\n" << machine->Transcript();
            EXPECT_TRUE(*after == kStateBefore || *after == kStateAfter)
                << what << ": " << *after << "\n"
                << machine->Transcript();
            if (last) {
                EXPECT_TRUE(machine->WaitFor("script-end 0")) << machine->Transcript();
            } else {
                what = CutPowerAtStop(*machine, name, points[next]);
            }
        }
    }

    // Waits for the job to stop at its cut (or to end, for a cut past its last change), cuts
    // the power, and names the cut for failure messages.
    std::string CutPowerAtStop(GuestMachine& machine, const std::string& name, uint64_t point) {
        const auto stop = machine.WaitFor(std::vector<std::string>{"cut ", "job-end"});
        machine.CutPower();
        const std::string what = name + " cut at change " + std::to_string(point) + " (" +
                                 (stop ? stop->substr(std::string("@varnok ").size()) : "") + ")";
        EXPECT_TRUE(stop) << what << "\n" << machine.Transcript();
        return what;
    }
};

INSTANTIATE_TEST_SUITE_P(KernelDrives, PowerCutSeries, ::testing::Values("vfat", "exfat"),
                         [](const auto& info) { return info.param; });

TEST_P(PowerCutSeries, AcrossAScramble) { RunSeries("Method3Scramble"); }
TEST_P(PowerCutSeries, AcrossARestore) { RunSeries("Method3Restore"); }

}  // namespace
}  // namespace varnok::test
