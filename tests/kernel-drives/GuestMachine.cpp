/*
 * Runs qemu as a child process and turns the script's serial output, which arrives through a pipe,
 * into lines a test can wait for. ReadMore moves bytes from the pipe to pending_; WaitFor cuts
 * them into lines, keeps each in transcript_ and stops at a marker. CutPower kills and reaps the
 * process but leaves the pipe open, so output already in it can still be read until the destructor
 * closes it.
 */
#include "GuestMachine.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <vector>

extern char** environ;

namespace varnok::test {

namespace {

std::vector<std::string> QemuCommand(const GuestBoot& boot) {
    // The kernel splits this line at spaces, so none of the values may contain one. With panic=-1
    // a panic reboots at once, which -no-reboot turns into qemu's exit, so a waiting test sees the
    // output end.
    const std::string append = "console=ttyS0 quiet panic=-1 varnok.script=" + boot.script +
                               " varnok.fs=" + boot.fileSystem +
                               " varnok.opts=" + boot.mountOptions +
                               " varnok.mnt=" + boot.mountPoint;
    std::vector<std::string> command = {
        "qemu-system-x86_64", "-accel", "tcg", "-m", std::to_string(boot.memoryMegabytes), "-smp",
        "1", "-nodefaults", "-no-user-config", "-display", "none", "-no-reboot", "-kernel",
        boot.cache + "/boot-kernel", "-initrd", boot.cache + "/initrd.cpio.gz", "-append", append,
        // The kernel's messages to a file, the script's output (second port) to the test.
        "-serial", "file:" + boot.kernelLog, "-serial", "stdio", "-virtfs",
        "local,path=/,mount_tag=hostroot,security_model=none,readonly=on,multidevs=remap", "-drive",
        "file=" + boot.image + ",format=raw,if=virtio,cache=writeback"};
    for (const std::string& disk : boot.moreDisks) {
        command.insert(command.end(),
                       {"-drive", "file=" + disk + ",format=raw,if=virtio,cache=writeback"});
    }
    return command;
}

}  // namespace

GuestMachine::GuestMachine(const GuestBoot& boot) : boot_(boot) {
    int pipeEnds[2];
    // On failure pid_ and out_ stay -1, so started() is false and WaitFor returns at once.
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
    std::vector<std::string> args = QemuCommand(boot);
    std::vector<char*> argv;
    // The pointers lead into args, which must not change until the spawn has returned.
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) pid_ = pid;
    posix_spawn_file_actions_destroy(&actions);
    // While this copy of the writing end is open, reading would never report the end of output
    // after qemu exits.
    close(pipeEnds[1]);
    out_ = pipeEnds[0];
}

GuestMachine::~GuestMachine() {
    CutPower();
    if (out_ >= 0) close(out_);
}

void GuestMachine::CutPower() {
    // Makes a second call harmless; with -1, kill would signal every process it may reach.
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    // After this qemu is gone, so it no longer writes to the disk image.
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

bool GuestMachine::ReadMore(int milliseconds) {
    pollfd ready{out_, POLLIN, 0};
    if (poll(&ready, 1, milliseconds) <= 0) return false;
    char buffer[4096];
    const ssize_t got = read(out_, buffer, sizeof buffer);
    if (got <= 0) return false;
    pending_.append(buffer, static_cast<size_t>(got));
    return true;
}

std::optional<std::string> GuestMachine::WaitFor(const std::vector<std::string>& markers,
                                                 int seconds) {
    if (out_ < 0) return std::nullopt;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (;;) {
        size_t end;
        // Lines after a marker stay in pending_ for the next call, but lines passed over are used
        // up and are not searched again.
        while ((end = pending_.find('\n')) != std::string::npos) {
            std::string line = pending_.substr(0, end);
            pending_.erase(0, end + 1);
            // The guest's serial line ends lines in "\r\n".
            line.erase(std::remove(line.begin(), line.end(), '\r'), line.end());
            transcript_ += line + "\n";
            for (const std::string& marker : markers) {
                // Only the start is compared: the marker "cut 1" also matches "@varnok cut 12
                // write".
                if (line.rfind("@varnok " + marker, 0) == 0) return line;
            }
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !ReadMore(static_cast<int>(left.count()))) return std::nullopt;
    }
}

std::string GuestMachine::Transcript() const {
    std::ifstream log(boot_.kernelLog);
    std::stringstream kernel;
    kernel << log.rdbuf();
    std::string messages = kernel.str();
    if (messages.size() > 3000) messages = "..." + messages.substr(messages.size() - 3000);
    return "script output:\n" + transcript_ + pending_ + "\nkernel messages:\n" + messages;
}

}  // namespace varnok::test
