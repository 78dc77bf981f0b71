/*
 * Starts child programs with posix_spawn and waits for them to end. RunProcess builds the child's
 * environment, finds the program, connects two pipes and collects both outputs until they close,
 * and only then asks for the exit status. RunKilledChild is simpler: the child keeps the test's
 * own streams and environment, and the raw wait status is handed back.
 */
#include "Process.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "EngineRunner.h"

extern char** environ;

namespace varnok::test {

namespace {

// Inherited variables named in options.env are left out first and those with a value appended
// after, so an override never appears twice and a variable without a value disappears.
std::vector<std::string> Environment(const ProcessOptions& options) {
    std::vector<std::string> env;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        const std::string name = text.substr(0, text.find('='));
        if (options.env.count(name) == 0) env.push_back(text);
    }
    for (const auto& [name, value] : options.env) {
        if (value) env.push_back(name + "=" + *value);
    }
    return env;
}

// The pointers lead into `strings`, which must outlive the spawn call and stay unchanged until
// then. The null at the end is how the system finds the end of the list.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (std::string& s : strings) pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace

ProcessRun RunProcess(const std::vector<std::string>& argv, const ProcessOptions& options) {
    ProcessRun run;
    int outPipe[2], errPipe[2];
    // O_CLOEXEC keeps the pipe ends from leaking into the child. The copies made by dup2 as
    // descriptors 1 and 2 do not carry the flag and stay open there.
    if (pipe2(outPipe, O_CLOEXEC) != 0) return run;
    if (pipe2(errPipe, O_CLOEXEC) != 0) {
        close(outPipe[0]);
        close(outPipe[1]);
        return run;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
    if (!options.workingDirectory.empty()) {
        posix_spawn_file_actions_addchdir_np(&actions, options.workingDirectory.c_str());
    }
    std::vector<std::string> args = argv;
    std::vector<std::string> env = Environment(options);
    std::vector<char*> argPointers = Pointers(args);
    std::vector<char*> envPointers = Pointers(env);
    // PATH of the child's own environment decides where a bare name is found.
    std::string program = argv.at(0);
    if (program.find('/') == std::string::npos) {
        std::string path = "/usr/bin:/bin";
        for (const std::string& entry : env) {
            if (entry.rfind("PATH=", 0) == 0) path = entry.substr(5);
        }
        // A PATH of "/a::/b" tries /a, then the current folder for the empty entry, then /b. If
        // none has the program, the bare name stays and posix_spawn takes it as a path, without a
        // search.
        for (size_t start = 0; start <= path.size();) {
            const size_t colon = path.find(':', start);
            const std::string dir =
                path.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
            const std::string candidate = (dir.empty() ? "." : dir) + "/" + argv[0];
            if (access(candidate.c_str(), X_OK) == 0) {
                program = candidate;
                break;
            }
            if (colon == std::string::npos) break;
            start = colon + 1;
        }
    }
    pid_t pid;
    const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argPointers.data(),
                               envPointers.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its write ends, or the reads below would never see the end of the
    // output.
    close(outPipe[1]);
    close(errPipe[1]);
    if (rc != 0) {
        run.err = "cannot start " + program + ": " + std::strerror(rc);
        close(outPipe[0]);
        close(errPipe[0]);
        return run;
    }
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    std::string* sinks[2] = {&run.out, &run.err};
    int open = 2;
    // Both pipes are drained together. Reading one to its end first could hang, with the child
    // blocked on the other pipe once that is full.
    while (open > 0) {
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            char buffer[8192];
            const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[i]->append(buffer, static_cast<size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                close(fds[i].fd);
                // poll ignores negative descriptors, so a finished pipe drops out while the other
                // goes on.
                fds[i].fd = -1;
                --open;
            }
        }
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A child ended by a signal has no exit code and is reported as -1.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// Arguments are joined without quoting, so the line is for reading and not for running again.
std::string CommandLine(const std::vector<std::string>& argv) {
    std::string line;
    for (const std::string& arg : argv) line += (line.empty() ? "" : " ") + arg;
    return line;
}

int RunKilledChild(const std::string& killChild, int32_t kind, uint64_t writes,
                   const std::string& path, const std::u16string& password) {
    std::vector<std::string> args = {killChild, std::to_string(kind), std::to_string(writes), path};
    // An empty password adds no argument at all, so the helper gets four arguments instead of
    // five, its own name included.
    if (!password.empty()) args.push_back(U8(password));
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    // This is the undecoded status, so the caller can tell a death by signal from a normal exit
    // with the WIFSIGNALED family of macros.
    return waitpid(child, &status, 0) == child ? status : -1;
}

}  // namespace varnok::test
