// Runs a program as a child process and collects what it prints.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace varnok::test {

struct ProcessRun {
    int exitCode = -1;  // -1 when the program could not be started or did not exit normally
    std::string out;
    std::string err;
};

struct ProcessOptions {
    // Variables to set (a value) or to remove (no value) in the inherited environment.
    std::map<std::string, std::optional<std::string>> env;
    std::string workingDirectory;  // empty: the test's own
};

// Runs argv[0] (looked up through PATH when it has no '/') with standard input closed.
ProcessRun RunProcess(const std::vector<std::string>& argv, const ProcessOptions& options = {});

// Runs an in-place job of `kind` on `path` in the helper program `killChild`, which kills itself
// as soon as the job has made `writes` writes; returns how it ended (waitpid's status), -1 when it
// could not be started.
int RunKilledChild(const std::string& killChild, int32_t kind, uint64_t writes,
                   const std::string& path, const std::u16string& password);

// argv as one line for failure messages.
std::string CommandLine(const std::vector<std::string>& argv);

}  // namespace varnok::test
