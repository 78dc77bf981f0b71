#include "CliRunner.h"

#include <memory>

#include "BatchOptions.h"
#include "CliOptions.h"
#include "Driver.h"
#include "JobRecords.h"
#include "Messages.h"
#include "Password.h"
#include "TerminalProgress.h"
#include "Text.h"

#ifndef VARNOK_VERSION
#define VARNOK_VERSION "0.0.0"
#endif

namespace varnok::cli {

namespace {

int UsageError(std::FILE* err, const std::string& message) {
    std::fprintf(err, "varnok-cli: %s\n%sTry 'varnok-cli --help' for more information.\n",
                 message.c_str(), kUsage);
    return kExitUsage;
}

// The option record for the user's choices, built by the same rule as the main window's batch.
bool BuildOption(const CliOptions& options, EncDecOption& option, std::string& error) {
    BatchChoices choices;
    choices.kind = options.kind;
    choices.overwrite = options.outputMode == OutputMode::Overwrite;
    choices.sameFolder = options.outputMode == OutputMode::SameFolder;
    if (options.kind != kCheck && options.outputMode == OutputMode::OutputFolder) {
        if (!Utf8ToUtf16(options.outputDir, choices.outputFolder)) {
            error = "the output folder's name is not valid UTF-8";
            return false;
        }
        if (choices.outputFolder.size() >= kPathField) {
            error = "the output folder's path is longer than 259 UTF-16 code units";
            return false;
        }
    }
    option = BuildBatchOption(choices);
    return true;
}

void PrintLine(std::FILE* out, bool ok, const std::u16string& text, const std::string& path) {
    std::string utf8;
    Utf16ToUtf8(text, utf8);
    std::fprintf(out, "%s\t%s\t%s\n", ok ? "ok" : "failed", utf8.c_str(), path.c_str());
    std::fflush(out);
}

// Runs one file; returns whether it succeeded.
bool RunOne(const std::string& file, EncDecOption& option, EncDecWork& work,
            TerminalProgress& progress, std::FILE* out) {
    std::u16string path;
    if (!Utf8ToUtf16(file, path)) {
        PrintLine(out, false, msg::kPathNotUnicode, file);
        return false;
    }
    const int32_t jobKind = option.kind;
    work.Clear();
    work.option = &option;
    work.workPath = path;

    progress.Begin(file);
    int result;
    {
        CEncDec engine(&work, &progress);
        result = ProcessFile(engine, work);
    }
    progress.End();
    option.kind = jobKind;

    // After an in-place scramble or restore with the current method the file has a new name.
    std::string shownPath = file;
    if (const auto moved = PathAfterJob(result, jobKind, option, work, path)) {
        Utf16ToUtf8(*moved, shownPath);
    }
    PrintLine(out, result == 1, work.resultText, shownPath);
    return result == 1;
}

}  // namespace

int RunCli(const std::vector<std::string>& args, std::FILE* out, std::FILE* err,
           bool drawProgress) {
    CliOptions options;
    std::string error;
    if (!ParseCommandLine(args, options, error)) return UsageError(err, error);
    if (options.action == CliOptions::Action::Help) {
        std::fprintf(out, "%s\n%s", kUsage, kHelpText);
        return kExitSuccess;
    }
    if (options.action == CliOptions::Action::Version) {
        std::fprintf(out, "varnok-cli %s\n", VARNOK_VERSION);
        return kExitSuccess;
    }

    EncDecOption option;
    if (!BuildOption(options, option, error)) return UsageError(err, error);
    if (!options.passwordFile.empty() &&
        !ReadPasswordFile(options.passwordFile, option.password, error)) {
        return UsageError(err, error);
    }

    // One work context for the whole run, as a batch has.
    auto work = std::make_unique<EncDecWork>();
    TerminalProgress progress(err, drawProgress);
    bool allOk = true;
    for (const std::string& file : options.files) {
        option.kind = options.kind;
        allOk = RunOne(file, option, *work, progress, out) && allOk;
    }
    return allOk ? kExitSuccess : kExitSomeFailed;
}

}  // namespace varnok::cli
