/*
 * Turns the argument list into a CliOptions and holds the usage and help texts. ParseCommandLine
 * walks the arguments once, left to right: the first must be a command word unless it asks for
 * help or the version, and each later one is a FILE or an option. A Seen record travels beside the
 * options and remembers what was given, so that clashing options are refused and "--" turns the
 * rest into FILEs. The first problem ends the reading with false and a message in the error
 * string. Paths are stored as typed; nothing here opens them.
 */
#include "CliOptions.h"

namespace varnok::cli {

// Written by hand and not derived from the tables and comparisons below, so a new command or
// option has to be added here, in the help text and in the parser.
const char kUsage[] =
    "usage: varnok-cli <scramble|restore|check|recover> [--password-file FILE | --ask-password]\n"
    "                  [--overwrite | --same-folder | --output-dir DIR] [-z | --null]\n"
    "                  FILE...\n";

// The sizes and limits quoted in this text are plain words: changing a limit in the program leaves
// them as they are.
const char kHelpText[] =
    "Scrambles files so that ordinary programs no longer recognise them, and restores and\n"
    "checks them. Only the first and last hundredth of a file (at least 10,240,000 bytes at\n"
    "each end) is altered, so even very large files are done at once. This is obfuscation,\n"
    "not encryption: do not rely on it to keep data secret.\n"
    "\n"
    "Commands:\n"
    "  scramble   scramble each FILE (at least 20,480,000 bytes), then check the result\n"
    "  restore    check each scrambled FILE, then restore it; numbered pieces\n"
    "             (name.001, name.002, ...) are joined into one file\n"
    "  check      confirm each FILE is scrambled with this password and intact; writes nothing\n"
    "  recover    finish the interrupted in-place job of each FILE, if it has one: back to the\n"
    "             file before the job, or on to the finished result (every other command does\n"
    "             this first on its own); needs the job's password\n"
    "\n"
    "Options:\n"
    "  --password-file FILE  the password is FILE's first line (UTF-8, at most 63 UTF-16\n"
    "                        code units); '-' reads it from standard input, and a pipe such\n"
    "                        as <(command) works too. Without it the password is empty and\n"
    "                        the default key is used. A FILE that cannot be read or holds\n"
    "                        nothing at all is a usage error.\n"
    "  --ask-password        ask for the password on the terminal, without echo; a scramble\n"
    "                        asks twice and does nothing when the two differ. Without a\n"
    "                        terminal it is a usage error.\n"
    "  --overwrite           work in place (the default): a scrambled FILE becomes FILE.vnv,\n"
    "                        a restored FILE.vnv becomes FILE\n"
    "  --same-folder         write a new file beside FILE (FILE.vnv; FILE without .vnv;\n"
    "                        name_dec.ext for older formats)\n"
    "  --output-dir DIR      write a new file into DIR\n"
    "  -z, --null            end each result line in a NUL byte instead of a newline and\n"
    "                        print the path in it exactly as it is, never quoted\n"
    "  --help                show this help and exit\n"
    "  --version             show the version and exit\n"
    "Check and recover ignore the output options.\n"
    "\n"
    "Output: one line per FILE, in order: 'ok' or 'failed', a TAB, the result text, a TAB,\n"
    "and the file's path after the job (its new name after an in-place scramble or restore).\n"
    "The path is one shell word: one holding spaces, quotes or other characters special to\n"
    "a shell, control characters or bytes that are not UTF-8 is quoted the way\n"
    "'ls --quoting-style=shell-escape' quotes a name in a UTF-8 locale, so every FILE gives\n"
    "one line of three fields and bash turns the word back into the path:\n"
    "eval \"printf %s $word\". With -z each line ends in a NUL byte instead, and the path\n"
    "after the second TAB is printed exactly as it is; messages on standard error stay\n"
    "lines with quoted paths. A progress bar is drawn on standard error when it is a\n"
    "terminal. Only regular files are worked on: FIFOs, sockets and devices are\n"
    "refused at once. Standard error also tells the system's reason for a failed read,\n"
    "write or sync (e.g. 'No space left on device') and what finishing an interrupted job\n"
    "did before a command.\n"
    "\n"
    "Interrupted in-place jobs: while a file is worked on in place, a hidden record\n"
    "'.NAME.varnok-recovery' beside it lets the next command bring it back exactly as it was\n"
    "before the job, or finish the job, whatever stopped it (a kill, a power loss, a full\n"
    "disk). A new file is written under a hidden temporary name and takes its name only once\n"
    "complete.\n"
    "\n"
    "Exit status: 0 when every FILE succeeded, 1 when any failed or a result line could not\n"
    "be written to standard output, 2 for a usage error (then no FILE is touched).\n";

namespace {

// Accepts both spellings of a value: "--output-dir=out" gives "out" from the same argument, while
// "--output-dir" "out" takes the next one.
bool TakeValue(const std::vector<std::string>& args, size_t& i, const std::string& name,
               std::string& value, std::string& error) {
    const std::string& arg = args[i];
    if (arg.size() > name.size() && arg.compare(0, name.size() + 1, name + "=") == 0) {
        value = arg.substr(name.size() + 1);
    } else if (i + 1 < args.size()) {
        // The next argument is taken whatever it looks like, so "--output-dir --null" names a
        // folder "--null", and "--password-file -" passes the dash on. Moving the caller's index
        // keeps the value from being read again as a FILE or option.
        value = args[++i];
    } else {
        error = name + " needs a value";
        return false;
    }
    // Catches "--output-dir=" as well as a separate empty argument, which a shell passes for an
    // unset quoted variable.
    if (value.empty()) {
        error = name + " needs a non-empty value";
        return false;
    }
    return true;
}

// The "=" belongs to the prefix, so "--output-dir=x" matches but "--output-dirs" does not and ends
// as an unknown option.
bool IsOption(const std::string& arg, const std::string& name) {
    return arg == name || arg.rfind(name + "=", 0) == 0;
}

// What the arguments read so far have given.
struct Seen {
    bool command = false;
    // Needed beside options.outputMode, whose value alone cannot tell a mode that was asked for
    // from the one it started with.
    bool outputMode = false;
    bool passwordFile = false;
    bool askPassword = false;
    bool filesOnly = false;  // after "--": every argument is a FILE
};

// --help, -h and --version end the reading wherever they stand before "--".
bool ReadInformationRequest(const std::string& arg, CliOptions& options) {
    if (arg == "--help" || arg == "-h") {
        options.action = CliOptions::Action::Help;
        return true;
    }
    if (arg == "--version") {
        options.action = CliOptions::Action::Version;
        return true;
    }
    return false;
}

// The command word, which comes first.
bool ReadCommand(const std::string& arg, CliOptions& options, std::string& error) {
    struct Command {
        const char* word;
        int32_t kind;
        bool recover;
    };
    static constexpr Command kCommands[] = {
        {"scramble", kScramble, false},
        {"restore", kRestore, false},
        {"check", kCheck, false},
        {"recover", kCheck, true},  // a check that only finishes interrupted jobs
    };
    for (const Command& command : kCommands) {
        // The whole word must match, case included; abbreviations are not accepted.
        if (arg != command.word) continue;
        options.kind = command.kind;
        options.recover = command.recover;
        return true;
    }
    // An option placed before the command ends here too: "-z check FILE" reports an unknown
    // command '-z'.
    error = arg.empty() ? "missing command" : "unknown command '" + arg + "'";
    return false;
}

// Neither a lone "-" nor an empty argument is an option: both are FILEs.
bool IsFile(const std::string& arg) { return arg == "-" || arg.empty() || arg[0] != '-'; }

// --overwrite, --same-folder and --output-dir exclude one another.
bool SetOutputMode(OutputMode mode, CliOptions& options, Seen& seen, std::string& error) {
    // Only the presence of an earlier choice counts, so giving the same option twice, as in
    // "--overwrite --overwrite", is refused as well.
    if (seen.outputMode) {
        error = "choose one of --overwrite, --same-folder and --output-dir";
        return false;
    }
    seen.outputMode = true;
    options.outputMode = mode;
    return true;
}

bool ReadPasswordFile(const std::vector<std::string>& args, size_t& i, CliOptions& options,
                      Seen& seen, std::string& error) {
    if (seen.passwordFile) {
        error = "--password-file given twice";
        return false;
    }
    // ReadAskPassword makes the mirrored test, so the pair is refused in either order.
    if (seen.askPassword) {
        error = "choose one of --password-file and --ask-password";
        return false;
    }
    seen.passwordFile = true;
    return TakeValue(args, i, "--password-file", options.passwordFile, error);
}

// Repeating --ask-password is harmless and accepted, unlike a second --password-file, which would
// replace the first value.
bool ReadAskPassword(CliOptions& options, Seen& seen, std::string& error) {
    if (seen.passwordFile) {
        error = "choose one of --password-file and --ask-password";
        return false;
    }
    seen.askPassword = true;
    options.askPassword = true;
    return true;
}

// An argument after the command that starts with '-'; one with a value moves `i` past it when
// the value is the next argument.
bool ReadOption(const std::vector<std::string>& args, size_t& i, CliOptions& options, Seen& seen,
                std::string& error) {
    const std::string& arg = args[i];
    // Reached only after the command, and only for the first "--": a later one is already taken as
    // a FILE named "--".
    if (arg == "--") {
        seen.filesOnly = true;
        return true;
    }
    if (arg == "-z" || arg == "--null") {
        options.nullTerminated = true;
        return true;
    }
    if (arg == "--overwrite") return SetOutputMode(OutputMode::Overwrite, options, seen, error);
    if (arg == "--same-folder") return SetOutputMode(OutputMode::SameFolder, options, seen, error);
    if (IsOption(arg, "--output-dir")) {
        // The value is read first, so a missing value is reported ahead of a clash with another
        // output option.
        return TakeValue(args, i, "--output-dir", options.outputDir, error) &&
               SetOutputMode(OutputMode::OutputFolder, options, seen, error);
    }
    if (IsOption(arg, "--password-file")) return ReadPasswordFile(args, i, options, seen, error);
    if (arg == "--ask-password") return ReadAskPassword(options, seen, error);
    error = "unknown option '" + arg + "'";
    return false;
}

// What every command line needs once all of it is read.
bool CheckComplete(const CliOptions& options, const Seen& seen, std::string& error) {
    // Happens only for an empty argument list, because a first argument that is no command has
    // already failed in ReadCommand.
    if (!seen.command) {
        error = "missing command";
        return false;
    }
    if (options.files.empty()) {
        error = "no FILE given";
        return false;
    }
    return true;
}

}  // namespace

// When the result is true, look at options.action before the files: a help or version request
// returns at once, possibly with no command and no FILE. The error string is written only on
// failure, and options may then be partly filled.
bool ParseCommandLine(const std::vector<std::string>& args, CliOptions& options,
                      std::string& error) {
    // Starts from defaults, so nothing from an earlier call with the same object survives.
    options = CliOptions();
    Seen seen;
    // ReadOption may advance this index past a separate value, so the loop must not be changed to
    // a range-based one.
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Tested before the command so that "--help" works alone. An error further left still
        // wins: "check --bogus --help" fails at "--bogus".
        if (!seen.filesOnly && ReadInformationRequest(arg, options)) return true;
        if (!seen.command) {
            if (!ReadCommand(arg, options, error)) return false;
            seen.command = true;
        } else if (seen.filesOnly || IsFile(arg)) {
            // FILEs keep their order and duplicates, and may stand between options: "check a -z b"
            // gives a and b.
            options.files.push_back(arg);
        } else if (!ReadOption(args, i, options, seen, error)) {
            return false;
        }
    }
    return CheckComplete(options, seen, error);
}

}  // namespace varnok::cli
