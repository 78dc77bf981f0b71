/*
 * Keeps a child program running while a test talks to it, with pipes on its three standard
 * streams. Pump is the one place that reads: it moves whatever has arrived into outText_ and err_.
 * FirstLine pumps until a whole line is there or time runs out, and Finish pumps to the end and
 * collects the exit code. The destructor calls Finish, so the child is waited for even when a test
 * leaves early.
 */
#include "RunningProgram.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace varnok::test {

namespace {

// Setting the descriptor to -1 makes a second close harmless and marks the stream as ended for
// Pump.
void CloseFd(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
}

double SecondsNow() {
    // The monotonic clock does not jump when the system time is set, so deadlines hold.
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

}  // namespace

RunningProgram::RunningProgram(const std::vector<std::string>& argv) {
    int inPipe[2], outPipe[2], errPipe[2];
    // Without O_CLOEXEC the child would inherit the write end of its own input and never see that
    // input end.
    if (pipe2(inPipe, O_CLOEXEC) != 0) return;
    if (pipe2(outPipe, O_CLOEXEC) != 0 || pipe2(errPipe, O_CLOEXEC) != 0) {
        close(inPipe[0]);
        close(inPipe[1]);
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, inPipe[0], 0);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
    std::vector<std::string> args = argv;
    std::vector<char*> pointers;
    for (std::string& arg : args) pointers.push_back(arg.data());
    pointers.push_back(nullptr);
    const int rc =
        posix_spawnp(&pid_, args.at(0).c_str(), &actions, nullptr, pointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(inPipe[0]);
    close(outPipe[1]);
    close(errPipe[1]);
    in_ = inPipe[1];
    out_ = outPipe[0];
    errPipe_ = errPipe[0];
    if (rc != 0) {
        pid_ = -1;
        err_ = "cannot start " + args.at(0) + ": " + std::strerror(rc);
        CloseFd(in_);
        CloseFd(out_);
        CloseFd(errPipe_);
    }
}

RunningProgram::~RunningProgram() { Finish(); }

// True means it is worth calling again, even if the time passed with no data. False means both
// streams have ended or poll failed for a reason other than a signal.
bool RunningProgram::Pump(int milliseconds) {
    pollfd fds[2] = {{out_, POLLIN, 0}, {errPipe_, POLLIN, 0}};
    if (out_ < 0 && errPipe_ < 0) return false;
    if (poll(fds, 2, milliseconds) < 0) return errno == EINTR;
    int* ends[2] = {&out_, &errPipe_};
    std::string* sinks[2] = {&outText_, &err_};
    for (int i = 0; i < 2; ++i) {
        if (fds[i].fd < 0 || fds[i].revents == 0) continue;
        char buffer[4096];
        const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
        if (n > 0) {
            sinks[i]->append(buffer, static_cast<size_t>(n));
        } else if (n == 0 || errno != EINTR) {
            CloseFd(*ends[i]);
        }
    }
    return true;
}

std::string RunningProgram::FirstLine(unsigned seconds) {
    const double until = SecondsNow() + seconds;
    while (outText_.find('\n') == std::string::npos && SecondsNow() < until) {
        // Waiting in slices of 100 ms lets the loop look at the deadline even when the program
        // stays silent.
        if (!Pump(100)) break;
    }
    const size_t end = outText_.find('\n');
    // Text without a newline does not count as a line, even if the program has ended. The line
    // stays in outText_, so another call returns the same one.
    return end == std::string::npos ? std::string() : outText_.substr(0, end);
}

int RunningProgram::Finish() {
    // A repeated call, such as the destructor's after a test's own, returns the stored code and
    // does not wait again.
    if (pid_ < 0) return exitCode_;
    // Closing the input tells a program that reads to the end of it to finish. The pumping after
    // it has no time limit, and it comes before waitpid because a child blocked on a full pipe
    // would never exit.
    CloseFd(in_);
    while (Pump(-1)) {
    }
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return exitCode_;
}

}  // namespace varnok::test
