#include "CommandLine.h"

#include "JobRecords.h"

namespace varnok {

const char kDesktopUsage[] =
    "Usage: varnok                    open the main window\n"
    "       varnok /encrypt FILE      scramble FILE in place with the default key\n"
    "       varnok /decrypt FILE      restore FILE in place with the default key\n"
    "       varnok --help | --version\n"
    "\n"
    "In the main window, drop files on the list, choose the job and the output, and press\n"
    "\"시작\". /encrypt and /decrypt show a small progress window that closes itself a second\n"
    "after the job, and a message box when the job fails; without a display they draw a text\n"
    "progress bar and print the failure on standard error. The exit status is 0 in both cases.\n"
    "For scripts, varnok-cli runs the same jobs with a password and reports failures in its\n"
    "exit status.\n";

std::string FoldSwitch(const std::string& text) {
    std::string folded = text;
    for (char& c : folded) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return folded;
}

StartRequest ParseStartArguments(const std::vector<std::string>& args) {
    StartRequest request;
    if (args.size() == 1 && args[0] == "--help") {
        request.mode = StartRequest::Mode::Help;
    } else if (args.size() == 1 && args[0] == "--version") {
        request.mode = StartRequest::Mode::Version;
    } else if (args.size() == 2) {
        const std::string command = FoldSwitch(args[0]);
        if (command == "/encrypt") {
            request.mode = StartRequest::Mode::SingleJob;
            request.kind = kScramble;
        } else if (command == "/decrypt") {
            request.mode = StartRequest::Mode::SingleJob;
            request.kind = kRestore;
        } else {
            request.mode = StartRequest::Mode::Quit;
        }
        request.path = args[1];
    }
    return request;
}

}  // namespace varnok
