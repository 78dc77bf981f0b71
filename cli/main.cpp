/*
 * Fills closed standard descriptors before any job opens a file, and allows progress drawing only
 * when standard error is a terminal.
 */
#include <unistd.h>

#include <string>
#include <vector>

#include "CliRunner.h"
#include "StandardStreams.h"
#include "platform/FileSizeLimit.h"

int main(int argc, char** argv) {
    varnok::cli::GuardStandardDescriptors();
    varnok::platform::LetFileSizeLimitFailWrites();
    const std::vector<std::string> args(argv + 1, argv + argc);
    return varnok::cli::RunCli(args, stdout, stderr, isatty(STDERR_FILENO) == 1);
}
