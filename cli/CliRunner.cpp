#include "CliRunner.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

#include "CliOptions.h"
#include "OutputQuoting.h"
#include "Password.h"
#include "SideFileNotes.h"
#include "TerminalPassword.h"
#include "TerminalProgress.h"
#include "job/BatchOptions.h"
#include "job/RunJob.h"
#include "platform/SecretMemory.h"
#include "platform/Text.h"
#include "work/Messages.h"

#ifndef VARNOK_VERSION
#define VARNOK_VERSION "0.0.0"
#endif

namespace varnok::cli {

using console::PrintSideFileNotes;
using console::QuoteForOutput;
using console::TerminalProgress;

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
        if (!FitsPathField(choices.outputFolder)) {
            error = "the output folder's path is longer than " + std::to_string(kLongestPath) +
                    " UTF-16 code units";
            return false;
        }
    }
    option = BuildBatchOption(choices);
    return true;
}

// Standard output, how its result lines end, and the reason of the first write to it that
// failed (0: none did).
struct ResultStream {
    std::FILE* file;
    bool nullTerminated = false;  // -z
    int firstError = 0;

    // Writes and flushes, keeping the reason of a failure.
    void Write(const std::string& text) {
        errno = 0;
        const bool written =
            std::fwrite(text.data(), 1, text.size(), file) == text.size() && std::fflush(file) == 0;
        if (!written && firstError == 0) firstError = errno ? errno : EIO;
    }

    // Whether everything reached standard output; when not, says why on `err`. A script reading
    // the lines would miss a file, so the run fails.
    bool Reached(std::FILE* err) {
        if (std::fflush(file) != 0 && firstError == 0) firstError = errno ? errno : EIO;
        if (firstError == 0 && !std::ferror(file)) return true;
        std::fprintf(err, "varnok-cli: cannot write to standard output: %s\n",
                     std::strerror(firstError ? firstError : EIO));
        return false;
    }
};

// One result line: status, result text and path, TAB-separated. The path is quoted as one shell
// word, so that the line and its fields stay whole; with -z the line ends in a NUL, which no
// path holds, and the path goes out as it is.
void PrintLine(ResultStream& out, bool ok, const std::u16string& text, const std::string& path) {
    std::string utf8;
    Utf16ToUtf8(text, utf8);
    const std::string fields = std::string(ok ? "ok" : "failed") + "\t" + utf8 + "\t";
    if (out.nullTerminated) {
        out.Write(fields + path + '\0');
    } else {
        out.Write(fields + QuoteForOutput(path) + "\n");
    }
}

// A note on standard error about one file: a line for a person, its path quoted even with -z.
void Note(std::FILE* err, const std::string& path, const std::string& text) {
    std::fprintf(err, "varnok-cli: %s: %s\n", QuoteForOutput(path).c_str(), text.c_str());
}

// Runs one file (the job, or with `recoverOnly` the recover command); returns whether it
// succeeded.
bool RunOne(const std::string& file, bool recoverOnly, const EncDecOption& option,
            JobRunner& runner, TerminalProgress& progress, ResultStream& out, std::FILE* err) {
    std::u16string path;
    if (!Utf8ToUtf16(file, path)) {
        PrintLine(out, false, msg::kPathNotUnicode, file);
        return false;
    }
    progress.Begin(QuoteForOutput(file));
    const JobOutcome outcome =
        recoverOnly ? runner.Recover(option, path, &progress) : runner.Run(option, path, &progress);
    progress.End();

    // After an in-place scramble or restore with the current method the file has a new name;
    // after a recovery the file is where the recovery left it.
    std::string shownPath = file;
    if (outcome.path != path) Utf16ToUtf8(outcome.path, shownPath);
    PrintLine(out, outcome.ok(), outcome.text, shownPath);
    PrintSideFileNotes(err, "varnok-cli", outcome.notes);
    if (!recoverOnly && !outcome.recoveryText.empty()) {
        std::string text;
        Utf16ToUtf8(outcome.recoveryText, text);
        Note(err, file, text);
    }
    if (outcome.systemError != 0) Note(err, file, std::strerror(outcome.systemError));
    return outcome.ok();
}

}  // namespace

int RunCli(const std::vector<std::string>& args, std::FILE* out, std::FILE* err,
           bool drawProgress) {
    CliOptions options;
    std::string error;
    if (!ParseCommandLine(args, options, error)) return UsageError(err, error);
    ResultStream results{out, options.nullTerminated};
    if (options.action == CliOptions::Action::Help) {
        results.Write(std::string(kUsage) + "\n" + kHelpText);
        return results.Reached(err) ? kExitSuccess : kExitSomeFailed;
    }
    if (options.action == CliOptions::Action::Version) {
        results.Write(std::string("varnok-cli ") + VARNOK_VERSION + "\n");
        return results.Reached(err) ? kExitSuccess : kExitSomeFailed;
    }

    // From before the password is read until it and the key stream are wiped, no core dump
    // and no other process of the user can see this process's memory.
    platform::NotDumpable notDumpable;
    EncDecOption option;
    if (!BuildOption(options, option, error)) return UsageError(err, error);
    if (!options.passwordFile.empty() &&
        !ReadPasswordFile(options.passwordFile, option.password, error)) {
        return UsageError(err, error);
    }
    // Asked twice for a scramble: a typo there would lock the files away.
    if (options.askPassword && !AskPasswordOnTerminal(options.kind == kScramble && !options.recover,
                                                      option.password, error)) {
        return UsageError(err, error);
    }

    // One work context for the whole run, as a batch has.
    JobRunner runner;
    TerminalProgress progress(err, drawProgress);
    bool allOk = true;
    for (const std::string& file : options.files) {
        allOk = RunOne(file, options.recover, option, runner, progress, results, err) && allOk;
    }
    platform::WipeString(option.password);
    runner.WipeSecrets();
    if (!results.Reached(err)) allOk = false;
    return allOk ? kExitSuccess : kExitSomeFailed;
}

}  // namespace varnok::cli
