// Programs run in a PID namespace of their own (unshare --pid --fork --mount-proc), as a job in
// a container or a sandbox sharing a folder runs: its process ids mean nothing in the test's
// own /proc, and the test's mean nothing in its.
#pragma once

#include <string>
#include <vector>

namespace varnok::test {

// Why no program can be run in a PID namespace of its own here (it needs root, and unshare);
// "" when one can. For the skip message of the tests that need one.
std::string WhyNoOtherPidNamespace();

// The command that runs `argv` as the first process of a new PID namespace, with a /proc of
// that namespace.
std::vector<std::string> InOtherPidNamespace(const std::vector<std::string>& argv);

}  // namespace varnok::test
