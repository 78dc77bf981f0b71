// Runs the real varnok-cli binary as a child process and collects what it prints.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace varnok::test {

struct CliRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs the binary with `args`, feeding `input` to its standard input (closed at once when
// empty). Outputs are expected to be small: standard output is read to its end first.
// `inChild` runs in the child just before the binary starts, with the three standard
// descriptors in place: it may change them or the process's limits. A child still running
// after five minutes is killed (exit code -1), so a hang fails the test instead of stopping it.
CliRun RunCli(const std::vector<std::string>& args, const std::string& input = "",
              const std::function<void()>& inChild = {});

// The line varnok-cli prints on standard output for one file.
inline std::string ResultLine(const std::string& status, const std::string& text,
                              const std::string& path) {
    return status + "\t" + text + "\t" + path + "\n";
}

// The line varnok-cli -z prints for one file: the path as it is, the line ended by a NUL.
inline std::string NullTerminatedLine(const std::string& status, const std::string& text,
                                      const std::string& path) {
    return status + "\t" + text + "\t" + path + '\0';
}

}  // namespace varnok::test
