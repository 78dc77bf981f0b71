// Power cuts at every flush, the way file-system developers test their own crash safety: in the
// virtual machine, an in-place job runs on a disk behind the kernel's write-logging target
// (dm-log-writes), which records each write once a flush or a forced-unit-access write has made
// it durable. The guest then rebuilds, on a second disk, the disk as it stood at each flush of
// the job (write_log_replay) and, on a copy of that, mounts it, runs varnok-cli's recover and
// tells the state: at every flush the folder must hold exactly the file before or after the
// job, under its one name, and nothing else; at the job's end (it reported success) the file
// after it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "EngineRunner.h"
#include "InPlaceScenarios.h"
#include "KernelDriveFixture.h"
#include "TestFiles.h"

namespace varnok::test {
namespace {

class FlushReplay : public KernelDrive {
protected:
    void RunReplay(const std::string& name) {
        const InPlaceScenario scenario = MakeInPlaceScenario(name);
        std::string passwordOption;
        if (!scenario.password.empty()) {
            std::ofstream(*work / "password") << U8(scenario.password) << "\n";
            passwordOption = "--password-file '" + (*work / "password") + "' ";
        }
        // The disks, in the guest: vda the job's, vdb the log, vdc the replayed disk (which
        // starts as the job's disk started), vdd the copy each look mounts and recovers.
        const uint64_t diskBytes = 64 << 20;
        const std::string replayed = *work / "replayed.img";
        const std::string looked = *work / "looked.img";
        const std::string log = *work / "log.img";
        ASSERT_EQ(CopyDisk(*work / "disk.img", replayed), "");
        for (const std::string& blank : {looked, log}) {
            std::ofstream(blank).close();
            ASSERT_EQ(truncate(blank.c_str(), blank == log ? 4 * diskBytes : diskBytes), 0);
        }
        const std::string mount =
            "mount -t " + Kind().mountType + " -o " + Kind().mountOptions + " ";
        const std::string body =
            "replay='" WRITE_LOG_REPLAY_BINARY
            "'\n"
            "export PATH=/usr/sbin:/usr/bin:/sbin:/bin DM_DISABLE_UDEV=1\n"
            "fail() { say \"failed $*\"; exit 1; }\n"
            "size=$(blockdev --getsz /dev/vda)\n"
            "dmsetup create --noudevsync logged --table \"0 $size log-writes /dev/vda /dev/vdb\""
            " || fail dmsetup create\n" +
            mount + "/dev/mapper/logged \"$m\" || fail mount logged\n" +
            "mkdir -p \"$d\"\n"
            "\"$job\" prepare " +
            name +
            " \"$d\" > /dev/null || fail prepare\n"
            "dmsetup message logged 0 mark job-start || fail mark\n"
            "\"$job\" run " +
            name +
            " \"$d\" 0 | grep job-end\n"
            "dmsetup message logged 0 mark job-end || fail mark\n"
            "umount \"$m\" && dmsetup remove --noudevsync logged || fail remove\n"
            "points=$(\"$replay\" points /dev/vdb job-start job-end) || fail points\n"
            "say \"points\" $points\n"
            "after=-1\n"
            "for point in $points; do\n"
            "  \"$replay\" apply /dev/vdb /dev/vdc $after $point || fail apply $point\n"
            "  after=$point\n"
            "  dd if=/dev/vdc of=/dev/vdd bs=1M 2> /dev/null || fail copy\n" +
            "  " + mount + "/dev/vdd \"$m\" || fail mount $point\n" + "  f=\"$d/" +
            scenario.workName + "\"; [ -e \"$f\" ] || f=\"$d/" + scenario.finalName +
            "\"\n"
            "  said=$(\"$cli\" recover " +
            passwordOption + "\"$f\" 2>&1); recovered=$?\n" +
            "  [ $recovered = 0 ] || echo \"$said\"\n" + "  state=$(\"$job\" state " + name +
            " \"$d\")\n"
            "  say \"judged $point recovered $recovered ${state#@varnok }\"\n"
            "  umount \"$m\" || fail umount $point\n"
            "done\n";
        auto machine = Boot(body, false, {log, replayed, looked});
        const auto ended = machine->WaitFor("job-end");
        ASSERT_TRUE(ended) << machine->Transcript();
        ASSERT_EQ(ended->rfind("@varnok job-end 1 ", 0), 0u) << machine->Transcript();
        const auto pointsLine = machine->WaitFor(std::vector<std::string>{"points", "failed"});
        ASSERT_TRUE(pointsLine) << machine->Transcript();
        std::istringstream words(pointsLine->substr(std::string("@varnok points").size()));
        std::vector<std::string> points;
        for (std::string point; words >> point;) points.push_back(point);
        // The mark before the job, at least one flush of the job, the mark after it.
        ASSERT_GE(points.size(), 3u) << machine->Transcript();

        std::vector<std::string> states;
        for (size_t i = 0; i < points.size(); ++i) {
            const auto judged = machine->WaitFor(std::vector<std::string>{"judged", "failed"});
            ASSERT_TRUE(judged) << machine->Transcript();
            const std::string expected = "@varnok judged " + points[i] + " recovered 0 state ";
            ASSERT_EQ(judged->rfind(expected, 0), 0u)
                << "at flush " << i << " of " << points.size() << "\n"
                << machine->Transcript();
            states.push_back(judged->substr(expected.size()));
            const bool last = i + 1 == points.size();
            if (i == 0) {
                EXPECT_EQ(states.back(), "before") << machine->Transcript();
            } else if (last) {
                EXPECT_EQ(states.back(), "after") << "the job reported success\n"
                                                  << machine->Transcript();
            } else {
                EXPECT_TRUE(states.back() == "before" || states.back() == "after")
                    << "at flush " << i << " of " << points.size() << ": " << states.back() << "\n"
                    << machine->Transcript();
            }
        }
        EXPECT_TRUE(machine->WaitFor("script-end 0")) << machine->Transcript();
        std::string seen;
        for (const std::string& state : states) seen += " " + state;
        std::cout << name << " on " << GetParam() << ", the states at its flushes:" << seen << "\n";
    }

    // A copy of a disk image; "" or what went wrong.
    static std::string CopyDisk(const std::string& from, const std::string& to) {
        std::ifstream in(from, std::ios::binary);
        std::ofstream out(to, std::ios::binary);
        out << in.rdbuf();
        return in && out ? "" : "cannot copy " + from;
    }
};

INSTANTIATE_TEST_SUITE_P(KernelDrives, FlushReplay, ::testing::Values("ext4", "exfat", "vfat"),
                         [](const auto& info) { return info.param; });

TEST_P(FlushReplay, AtEveryFlushOfAScramble) { RunReplay("Method3Scramble"); }
TEST_P(FlushReplay, AtEveryFlushOfARestore) { RunReplay("Method3Restore"); }

}  // namespace
}  // namespace varnok::test
