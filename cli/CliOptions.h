// The command line of varnok-cli:
//   varnok-cli <scramble|restore|check|recover> [--password-file FILE | --ask-password]
//              [--overwrite | --same-folder | --output-dir DIR] [-z | --null] FILE...
#pragma once

#include <string>
#include <vector>

#include "work/JobOption.h"

namespace varnok::cli {

enum class OutputMode { Overwrite, SameFolder, OutputFolder };

struct CliOptions {
    enum class Action { Run, Help, Version };
    Action action = Action::Run;
    int32_t kind = kScramble;
    bool recover = false;      // the recover command: only finish interrupted jobs (kind is check)
    std::string passwordFile;  // empty: no password (the default key); "-": standard input
    bool askPassword = false;  // --ask-password: asked on the terminal (twice for a scramble)
    OutputMode outputMode = OutputMode::Overwrite;
    std::string outputDir;
    bool nullTerminated = false;     // -z: result lines end in NUL and hold the path as it is
    std::vector<std::string> files;  // as given, in order
};

// Parses the arguments (without the program name). Returns false with a message in `error`
// on a usage error.
bool ParseCommandLine(const std::vector<std::string>& args, CliOptions& options,
                      std::string& error);

extern const char kUsage[];
extern const char kHelpText[];

}  // namespace varnok::cli
