// What the tests on the kernel's own drivers share: the kinds of disk they make, whether a
// virtual machine can be booted here, and a fixture that makes a disk image of the test's kind
// and boots the machine with a script on it (see GuestMachine).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "GuestMachine.h"
#include "TestFiles.h"

namespace varnok::test {

struct DiskKind {
    std::string name;               // the test's name for it
    std::string mountType;          // the kernel's driver
    std::string mountOptions;       // for mount -o
    std::vector<std::string> mkfs;  // makes the image file given last
};

const DiskKind& KindNamed(const std::string& name);

// The fixture's parameter is a DiskKind's name. Skips, with what is missing, where the machine
// cannot be booted.
class KernelDrive : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override;

    const DiskKind& Kind() const { return KindNamed(GetParam()); }

    // A disk image of `bytes` bytes, sparse, made with the kind's file system.
    void MakeDisk(const std::string& path, uint64_t bytes);

    // The folder the jobs work in, as the guest sees it (a path in the host's tree).
    std::string Folder() const { return *work / "mnt/d"; }

    // Boots the machine with a script that starts with the shell helpers every script uses:
    // $cli, $job, $m (the mount point), $d (the folder), say. With `mounted` the guest mounts
    // disk.img on $m before the script and $d is made; without, the script does it itself.
    std::unique_ptr<GuestMachine> Boot(const std::string& body, bool mounted = true,
                                       const std::vector<std::string>& moreDisks = {},
                                       int memoryMegabytes = 512);

    std::unique_ptr<TempDir> work;
    int boots = 0;
};

}  // namespace varnok::test
