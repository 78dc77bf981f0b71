// varnok-cli as a function: parses the arguments, runs the engine over every FILE in order
// exactly as the main window's batch does, and prints one line per file.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace varnok::cli {

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitSomeFailed = 1;
inline constexpr int kExitUsage = 2;

// Returns the exit status. Result lines go to `out`; usage errors, messages and the progress bar
// (only when `drawProgress`) go to `err`.
int RunCli(const std::vector<std::string>& args, std::FILE* out, std::FILE* err, bool drawProgress);

}  // namespace varnok::cli
