// Kills a job's process at one chosen system call: the process runs under ptrace(2), which
// stops it at the entry of each system call, and is killed (SIGKILL) at the first call of the
// chosen kind on a file of the chosen name, before that call has done anything. So a test
// reaches points inside a step the file-system layer makes in one call (the create and the
// write of a name reservation, say) on the real drivers, with no hook in the program. The same
// tracing also stops a function run in a child at such a call, to change the folder under it
// before the call goes on (RunStoppedAtCall).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace varnok::test {

enum class CallKind {
    Write,   // write, pwrite64, writev, pwritev on an open file of the name
    Remove,  // unlinkat of the name
    Create,  // openat with O_CREAT of the name
};

struct KillAtCall {
    CallKind call = CallKind::Write;
    std::string name;  // a file name, without its folder
};

struct KilledAtCall {
    int status = -1;       // how the process ended (waitpid's status); -1: it could not run
    bool reached = false;  // whether it made the call and was killed there
};

// Runs an in-place job of `kind` on `path` in the helper program `killChild` (kill_child.cpp)
// and kills it at `at`.
KilledAtCall RunKilledAtCall(const std::string& killChild, int32_t kind, const std::string& path,
                             const std::u16string& password, const KillAtCall& at);

struct StoppedAtCall {
    int exitCode = -1;     // what `body` returned in the child; -1: it did not end by itself
    bool reached = false;  // whether it made the call, and `meanwhile` ran there
};

// Runs `body` in a forked child and, at the entry of its first call of `at`, runs `meanwhile`
// in this process before the call goes on. `body`'s result is the child's exit code (0..255).
StoppedAtCall RunStoppedAtCall(const std::function<int()>& body, const KillAtCall& at,
                               const std::function<void()>& meanwhile);

}  // namespace varnok::test
