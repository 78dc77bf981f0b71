#include "CliRunner.h"

#include <cstring>
#include <memory>

#include "CliOptions.h"
#include "Driver.h"
#include "JobRecords.h"
#include "Messages.h"
#include "Password.h"
#include "Recovery.h"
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

// The option record the main window's batch builds for the same choices: a check always runs
// with overwrite 0 and same folder 1; restore and check look for pieces; scramble method 3.
bool BuildOption(const CliOptions& options, EncDecOption& option, std::string& error) {
    option = EncDecOption();
    option.scrambleMethod = kMethod3;
    option.kind = options.kind;
    option.findPieces = options.kind != kScramble ? 1 : 0;
    if (options.kind == kCheck) {
        option.sameFolder = 1;
        return true;
    }
    switch (options.outputMode) {
        case OutputMode::Overwrite: option.overwrite = 1; break;
        case OutputMode::SameFolder: option.sameFolder = 1; break;
        case OutputMode::OutputFolder:
            if (!Utf8ToUtf16(options.outputDir, option.outputFolder)) {
                error = "the output folder's name is not valid UTF-8";
                return false;
            }
            if (option.outputFolder.size() >= kPathField) {
                error = "the output folder's path is longer than 259 UTF-16 code units";
                return false;
            }
            break;
    }
    return true;
}

void PrintLine(std::FILE* out, bool ok, const std::u16string& text, const std::string& path) {
    std::string utf8;
    Utf16ToUtf8(text, utf8);
    std::fprintf(out, "%s\t%s\t%s\n", ok ? "ok" : "failed", utf8.c_str(), path.c_str());
    std::fflush(out);
}

// A note on standard error about one file.
void Note(std::FILE* err, const std::string& path, const std::string& text) {
    std::fprintf(err, "varnok-cli: %s: %s\n", path.c_str(), text.c_str());
}

// Runs one file (the job, or with `recoverOnly` the recover command); returns whether it
// succeeded.
bool RunOne(const std::string& file, bool recoverOnly, EncDecOption& option, EncDecWork& work,
            TerminalProgress& progress, std::FILE* out, std::FILE* err) {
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
    int ioError;
    {
        CEncDec engine(&work, &progress);
        result = recoverOnly ? RecoverFile(engine, work) : ProcessFile(engine, work);
        ioError = engine.ioError;
    }
    progress.End();
    option.kind = jobKind;

    // After an in-place scramble or restore with the current method the file has a new name;
    // after a recovery the file is where the recovery left it.
    std::string shownPath = file;
    const bool moved = jobKind != kCheck && option.overwrite && work.method == kMethod3;
    if (result == 1 && (moved || recoverOnly)) Utf16ToUtf8(work.outputPath, shownPath);
    PrintLine(out, result == 1, work.resultText, shownPath);
    if (!recoverOnly && !work.recoveryText.empty()) {
        std::string text;
        Utf16ToUtf8(work.recoveryText, text);
        Note(err, file, text);
    }
    if (result != 1 && ioError != 0) Note(err, file, std::strerror(ioError));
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
        allOk = RunOne(file, options.recover, option, *work, progress, out, err) && allOk;
    }
    return allOk ? kExitSuccess : kExitSomeFailed;
}

}  // namespace varnok::cli
