// A small virtual machine of the test's own (qemu, TCG, no KVM) that runs a shell script on the
// kernel's own vfat or exfat driver: Debian 12's kernel and an initramfs made by
// prepare-guest.sh, the host's root shared read-only (so the script runs the build's own
// programs), and a disk image mounted over a folder of the host's tree inside the guest.
// The script's output arrives line by line; the test waits for its marker lines and may cut the
// power at any of them (SIGKILL to qemu: what the guest had not written out is lost).
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace varnok::test {

struct GuestBoot {
    std::string cache;         // prepare-guest.sh's folder: boot-kernel and initrd.cpio.gz
    std::string image;         // the disk, a raw image file
    std::string fileSystem;    // "vfat" or "exfat", as mount's -t names them; empty: not mounted
    std::string mountOptions;  // for mount -o
    std::string mountPoint;    // an empty folder of the host's, where the disk appears in the guest
    std::vector<std::string> moreDisks;  // raw image files, the guest's vdb, vdc, ... in order
    std::string script;                  // the host path of the shell script the guest runs there
    std::string kernelLog;               // where the guest's kernel messages go
    int memoryMegabytes = 512;
};

class GuestMachine {
public:
    explicit GuestMachine(const GuestBoot& boot);
    // Cuts the power of a machine still running.
    ~GuestMachine();
    GuestMachine(const GuestMachine&) = delete;
    GuestMachine& operator=(const GuestMachine&) = delete;

    bool started() const { return pid_ > 0; }

    // The next line of the script's output that starts with "@varnok " + one of `markers` (the
    // whole line, without its end), or nothing when the machine stopped first or `seconds`
    // passed. The limit only turns a hang into a failure.
    std::optional<std::string> WaitFor(const std::vector<std::string>& markers, int seconds = 900);
    std::optional<std::string> WaitFor(const std::string& marker) {
        return WaitFor(std::vector<std::string>{marker});
    }

    // SIGKILL to qemu, at once: the guest's unwritten data is lost as in a power cut.
    void CutPower();

    // Everything the script printed so far, and the end of the kernel's messages, for failure
    // messages.
    std::string Transcript() const;

private:
    bool ReadMore(int milliseconds);

    GuestBoot boot_;
    pid_t pid_ = -1;
    int out_ = -1;
    std::string pending_;     // output not yet split into lines
    std::string transcript_;  // every line read
};

}  // namespace varnok::test
