#include "KernelDriveFixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <stdexcept>

#include "Process.h"

namespace varnok::test {

namespace {

const std::vector<DiskKind>& DiskKinds() {
    static const std::vector<DiskKind> kinds = {
        // As Debian's desktop (udisks) mounts a USB disk, with the driver's default character
        // set for short names, which folds case (iocharset=utf8 would not: names that differ
        // only in case would stand side by side); without "flush", so that a power cut loses
        // all that was not synced.
        {"vfat", "vfat", "utf8,shortname=mixed", {"mkfs.vfat", "-F", "32", "-n", "VARNOK"}},
        {"exfat", "exfat", "iocharset=utf8", {"mkfs.exfat", "-L", "VARNOK"}},
        {"ext4", "ext4", "defaults", {"mkfs.ext4", "-q", "-F", "-L", "VARNOK"}},
    };
    return kinds;
}

// Why the guest cannot be booted here ("" when it can), found once for all tests.
const std::string& GuestMissing() {
    static const std::string missing = [] {
        const ProcessRun prepared = RunProcess({PREPARE_GUEST_SCRIPT, GUEST_CACHE});
        if (prepared.exitCode == 0) return std::string();
        if (prepared.exitCode == 77) return prepared.err;
        return "prepare-guest.sh failed (" + std::to_string(prepared.exitCode) +
               "): " + prepared.err;
    }();
    return missing;
}

}  // namespace

const DiskKind& KindNamed(const std::string& name) {
    for (const DiskKind& kind : DiskKinds()) {
        if (kind.name == name) return kind;
    }
    throw std::invalid_argument(name);
}

void KernelDrive::SetUp() {
    if (!GuestMissing().empty()) {
        // A failed preparation is a failure; only what is not to be had here skips.
        if (GuestMissing().rfind("prepare-guest.sh failed", 0) == 0) FAIL() << GuestMissing();
        GTEST_SKIP() << "no virtual machine for the kernel's drivers: " << GuestMissing();
    }
    mkdir((std::string(GUEST_CACHE) + "/work").c_str(), 0755);
    work = std::make_unique<TempDir>(std::string(GUEST_CACHE) + "/work");
    ASSERT_EQ(mkdir((*work / "mnt").c_str(), 0755), 0);
    MakeDisk(*work / "disk.img", 64 << 20);
}

void KernelDrive::MakeDisk(const std::string& path, uint64_t bytes) {
    std::vector<std::string> mkfs = Kind().mkfs;
    mkfs.push_back(path);
    std::ofstream(path).close();
    ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(bytes)), 0);
    const ProcessRun made = RunProcess(mkfs);
    if (made.exitCode != 0) GTEST_SKIP() << CommandLine(mkfs) << " failed: " << made.err;
}

std::unique_ptr<GuestMachine> KernelDrive::Boot(const std::string& body, bool mounted,
                                                const std::vector<std::string>& moreDisks,
                                                int memoryMegabytes) {
    const std::string script = *work / ("boot-" + std::to_string(++boots) + ".sh");
    std::ofstream(script) << "set -u\n"
                          << "cli='" << VARNOK_CLI_BINARY << "'\n"
                          << "job='" << GUEST_JOB_BINARY << "'\n"
                          << "m='" << (*work / "mnt") << "'\n"
                          << "d='" << Folder() << "'\n"
                          << "say() { echo \"@varnok $*\"; }\n"
                          << (mounted ? "mkdir -p \"$d\"\n" : "") << body;
    auto machine = std::make_unique<GuestMachine>(GuestBoot{
        .cache = GUEST_CACHE,
        .image = *work / "disk.img",
        .fileSystem = mounted ? Kind().mountType : "",
        .mountOptions = Kind().mountOptions,
        .mountPoint = *work / "mnt",
        .moreDisks = moreDisks,
        .script = script,
        .kernelLog = *work / ("kernel-" + std::to_string(boots) + ".log"),
        .memoryMegabytes = memoryMegabytes,
    });
    EXPECT_TRUE(machine->started()) << "qemu-system-x86_64 did not start";
    EXPECT_TRUE(machine->WaitFor("booted")) << machine->Transcript();
    return machine;
}

}  // namespace varnok::test
