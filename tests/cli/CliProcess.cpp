#include "CliProcess.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace varnok::test {

namespace {

std::string Drain(int fd) {
    std::string text;
    char buffer[4096];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
    close(fd);
    return text;
}

}  // namespace

CliRun RunCli(const std::vector<std::string>& args, const std::string& input,
              const std::function<void()>& inChild) {
    int in[2], out[2], err[2];
    EXPECT_EQ(pipe(in), 0);
    EXPECT_EQ(pipe(out), 0);
    EXPECT_EQ(pipe(err), 0);
    // The input waits in the pipe before the program starts: a program that ends before it
    // reads (a usage error) then never makes this process write into a pipe nobody reads,
    // which would end it with SIGPIPE.
    if (input.size() > static_cast<size_t>(fcntl(in[1], F_GETPIPE_SZ))) {
        ADD_FAILURE() << "an input of " << input.size() << " bytes does not fit in a pipe";
        for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
        return CliRun{};
    }
    if (!input.empty()) {
        EXPECT_EQ(write(in[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
    }
    close(in[1]);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        for (int fd : {in[0], out[0], out[1], err[0], err[1]}) close(fd);
        // Opened before inChild, which may turn the child into a user who cannot reach the
        // build folder (a private temporary folder, say).
        const int program = open(VARNOK_CLI_BINARY, O_RDONLY | O_CLOEXEC);
        if (inChild) inChild();
        alarm(300);  // only turns a hang into a failure
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(VARNOK_CLI_BINARY));
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        fexecve(program, argv.data(), environ);
        execv(VARNOK_CLI_BINARY, argv.data());  // inChild closed it: by the path, then
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    close(err[1]);
    CliRun run;
    run.out = Drain(out[0]);
    run.err = Drain(err[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

}  // namespace varnok::test
