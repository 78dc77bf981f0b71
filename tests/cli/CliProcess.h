// Runs the real varnok-cli binary as a child process and collects what it prints.
#pragma once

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
CliRun RunCli(const std::vector<std::string>& args, const std::string& input = "");

}  // namespace varnok::test
