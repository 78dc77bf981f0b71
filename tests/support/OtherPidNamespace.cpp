/*
 * Prefixes a command with unshare, and finds out by a trial run of "true" whether that works on
 * this machine.
 */
#include "OtherPidNamespace.h"

#include <unistd.h>

#include "Process.h"

namespace varnok::test {

namespace {

// unshare --pid affects only children created afterwards, so --fork is needed for the program
// itself to land in the new namespace.
const std::vector<std::string> kUnshare = {"unshare", "--pid", "--fork", "--mount-proc"};

}  // namespace

std::string WhyNoOtherPidNamespace() {
    if (geteuid() != 0) return "making a PID namespace (unshare --pid) needs root";
    const ProcessRun run = RunProcess(InOtherPidNamespace({"true"}));
    if (run.exitCode != 0) {
        return "unshare --pid --fork --mount-proc does not run here: " +
               (run.err.empty() ? "exit " + std::to_string(run.exitCode) : run.err);
    }
    return "";
}

std::vector<std::string> InOtherPidNamespace(const std::vector<std::string>& argv) {
    std::vector<std::string> command = kUnshare;
    command.insert(command.end(), argv.begin(), argv.end());
    return command;
}

}  // namespace varnok::test
