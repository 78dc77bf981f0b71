/*
 * Turns the program's arguments into a StartRequest that says how to start. The parser tries the
 * narrowest forms first, a lone option and then a two-argument switch, and whatever matches none
 * of them becomes a list of files for the main window. File arguments are made absolute by text
 * alone, so the file system is asked only for the working folder and for whether an unknown switch
 * names a path.
 */
#include "CommandLine.h"

#include <sys/stat.h>

#include <filesystem>
#include <system_error>

#include "work/JobOption.h"

namespace varnok {

const char kDesktopUsage[] =
    "Usage: varnok                    open the main window\n"
    "       varnok FILE...            open the main window with FILEs in its list\n"
    "       varnok /encrypt FILE      scramble FILE in place with the default key\n"
    "       varnok /decrypt FILE      restore FILE in place with the default key\n"
    "       varnok --help | --version\n"
    "\n"
    "In the main window, drop files on the list or add them with Ctrl+O, choose the job and the\n"
    "output (Ctrl+Shift+O chooses an output folder), and press \"시작\". FILEs that are folders,\n"
    "missing or named twice are left out. /encrypt and /decrypt show a small progress window\n"
    "that closes itself a second after the job, and a message box when the job fails; without a\n"
    "display they draw a text progress bar and print the failure on standard error. The exit\n"
    "status is 0 in both cases. Two arguments whose first starts with '/' and names nothing that\n"
    "exists are a switch varnok does not know: it ends at once.\n"
    "For scripts, varnok-cli runs the same jobs with a password and reports failures in its\n"
    "exit status.\n";

namespace {

// Whether anything stands at `path`, a dangling symbolic link included.
bool NamesSomething(const std::string& path) {
    struct stat status;
    return ::lstat(path.c_str(), &status) == 0;
}

// Empty when the working folder cannot be read (removed, say): relative paths then stay
// relative, and the list skips them.
std::string WorkingFolder() {
    // The error_code overload reports a failure here instead of throwing, so start-up goes on
    // without a folder.
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::current_path(error);
    return error ? std::string() : folder.string();
}

}  // namespace

std::string FoldSwitch(const std::string& text) {
    std::string folded = text;
    for (char& c : folded) {
        // Testing the range by hand keeps the result independent of the locale, and the bytes of a
        // multi-byte UTF-8 character pass through unchanged.
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return folded;
}

std::string AbsoluteTo(const std::string& folder, const std::string& path) {
    if (path.empty() || path[0] == '/' || folder.empty()) return path;
    // In folder /home/u, "a/./b" yields the steps "a", "." and "b", and the result grows to
    // /home/u/a and then /home/u/a/b.
    std::string joined = folder;
    std::string::size_type start = 0;
    while (start < path.size()) {
        std::string::size_type end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        const std::string step = path.substr(start, end - start);
        if (!step.empty() && step != ".") {
            // Folder "/" already ends in a slash, so "a" gives "/a" and not "//a".
            if (joined.back() != '/') joined += '/';
            joined += step;
        }
        start = end + 1;
    }
    // A trailing slash asks for a folder; it stays, so a file named so is still refused.
    if (path.back() == '/' && joined.back() != '/') joined += '/';
    return joined;
}

StartRequest ParseStartArguments(const std::vector<std::string>& args) {
    StartRequest request;
    if (args.size() == 1 && args[0] == "--help") {
        request.mode = StartRequest::Mode::Help;
        return request;
    }
    if (args.size() == 1 && args[0] == "--version") {
        request.mode = StartRequest::Mode::Version;
        return request;
    }
    if (args.size() == 2) {
        const std::string command = FoldSwitch(args[0]);
        // Tested before the look at the file system, so /Encrypt is a switch even where a file of
        // that name exists.
        if (command == "/encrypt" || command == "/decrypt") {
            request.mode = StartRequest::Mode::SingleJob;
            request.kind = command == "/encrypt" ? kScramble : kRestore;
            request.path = args[1];
            return request;
        }
        // Asked with the text as typed, since file names may differ by case alone.
        if (args[0].starts_with('/') && !NamesSomething(args[0])) {
            request.mode = StartRequest::Mode::Quit;
            return request;
        }
    }
    request.mode = StartRequest::Mode::MainWindow;
    const std::string folder = WorkingFolder();
    request.files.reserve(args.size());
    for (const std::string& arg : args) request.files.push_back(AbsoluteTo(folder, arg));
    return request;
}

}  // namespace varnok
