#include "SystemCallKill.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <vector>

#include "EngineRunner.h"

namespace varnok::test {

namespace {

std::string LastComponent(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The path of the open file `fd` of thread `tid`.
std::string OpenFilePath(pid_t tid, uint64_t fd) {
    const std::string link = "/proc/" + std::to_string(tid) + "/fd/" + std::to_string(fd);
    char target[PATH_MAX];
    const ssize_t n = readlink(link.c_str(), target, sizeof target);
    return n > 0 ? std::string(target, static_cast<size_t>(n)) : std::string();
}

// The text at `address` in the memory of process `tid`.
std::string TextAt(pid_t tid, uint64_t address) {
    char text[PATH_MAX] = {};
    const iovec local{text, sizeof text - 1};
    const iovec remote{reinterpret_cast<void*>(address), sizeof text - 1};
    // A path may end near the end of its page: read up to there when the whole does not go.
    if (process_vm_readv(tid, &local, 1, &remote, 1, 0) < 0) {
        const uint64_t toPageEnd = 4096 - address % 4096;
        const iovec shorter{reinterpret_cast<void*>(address), toPageEnd};
        const iovec into{text, toPageEnd};
        if (process_vm_readv(tid, &into, 1, &shorter, 1, 0) < 0) return std::string();
    }
    return text;
}

// Whether thread `tid`, stopped at a system call's entry, is at `at`.
bool IsAt(pid_t tid, const KillAtCall& at) {
    __ptrace_syscall_info info = {};
    if (ptrace(PTRACE_GET_SYSCALL_INFO, tid, sizeof info, &info) <= 0 ||
        info.op != PTRACE_SYSCALL_INFO_ENTRY) {
        return false;
    }
    const uint64_t nr = info.entry.nr;
    switch (at.call) {
        case CallKind::Write:
            return (nr == SYS_write || nr == SYS_pwrite64 || nr == SYS_writev ||
                    nr == SYS_pwritev) &&
                   LastComponent(OpenFilePath(tid, info.entry.args[0])) == at.name;
        case CallKind::Remove:
            return nr == SYS_unlinkat && LastComponent(TextAt(tid, info.entry.args[1])) == at.name;
        case CallKind::Create:
            return nr == SYS_openat && (info.entry.args[2] & O_CREAT) != 0 &&
                   LastComponent(TextAt(tid, info.entry.args[1])) == at.name;
    }
    return false;
}

// Follows `child`, traced and stopped at its start, to its end; `onReach` runs at the entry of
// its first call of `at`. The status of the child's end, or -1.
int TraceToEnd(pid_t child, const KillAtCall& at, const std::function<void()>& onReach,
               bool& reached) {
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFSTOPPED(status)) return -1;
    ptrace(PTRACE_SETOPTIONS, child, nullptr,
           PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL | PTRACE_O_TRACECLONE);
    ptrace(PTRACE_SYSCALL, child, nullptr, nullptr);
    for (;;) {
        const pid_t tid = waitpid(-1, &status, __WALL);
        if (tid < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (WIFEXITED(status) || WIFSIGNALED(status)) {
            if (tid != child) continue;
            return status;
        }
        if (!WIFSTOPPED(status)) continue;
        const int signal = WSTOPSIG(status);
        int deliver = 0;
        if (signal == (SIGTRAP | 0x80)) {
            if (!reached && IsAt(tid, at)) {
                reached = true;
                onReach();
            }
        } else if ((status >> 16) == 0 && signal != SIGSTOP && signal != SIGTRAP) {
            // The process's own signals go on; the stops tracing makes (a new thread's first
            // stop, the events) do not.
            deliver = signal;
        }
        ptrace(PTRACE_SYSCALL, tid, nullptr,
               reinterpret_cast<void*>(static_cast<intptr_t>(deliver)));
    }
}

}  // namespace

KilledAtCall RunKilledAtCall(const std::string& killChild, int32_t kind, const std::string& path,
                             const std::u16string& password, const KillAtCall& at) {
    KilledAtCall result;
    // The helper's own kill after a count of writes is off (0).
    std::vector<std::string> args = {killChild, std::to_string(kind), "0", path};
    if (!password.empty()) args.push_back(U8(password));
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child < 0) return result;
    if (child == 0) {
        ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    // Stopped after the exec.
    const int status = TraceToEnd(
        child, at, [child] { kill(child, SIGKILL); }, result.reached);
    result.status = status;
    return result;
}

StoppedAtCall RunStoppedAtCall(const std::function<int()>& body, const KillAtCall& at,
                               const std::function<void()>& meanwhile) {
    StoppedAtCall result;
    const pid_t child = fork();
    if (child < 0) return result;
    if (child == 0) {
        ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
        raise(SIGSTOP);
        _exit(body());
    }
    const int status = TraceToEnd(child, at, meanwhile, result.reached);
    if (status != -1 && WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    return result;
}

}  // namespace varnok::test
