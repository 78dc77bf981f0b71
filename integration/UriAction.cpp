/*
 * Turns file URIs into varnok runs or, with --offers, into a yes or no given as the exit status.
 * The arguments are checked first, then each URI is decoded to a path, which is either tested by
 * its extension or handed to the caller's runner. The runner defined here starts a child process
 * and waits for it, so runs do not overlap.
 */
#include "UriAction.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#include "FileUri.h"
#include "job/BatchOptions.h"

extern char** environ;

namespace varnok::integration {

namespace {

bool IsSwitch(const std::string& arg) { return arg == "/encrypt" || arg == "/decrypt"; }

// 0 when the command `switchArg` is offered for every one of `uris`, else 1.
int Offers(const std::string& switchArg, const std::vector<std::string>& uris) {
    const bool forScrambled = switchArg == "/decrypt";
    // One URI that fails to decode or has the wrong extension settles the answer for the whole
    // selection.
    for (const std::string& uri : uris) {
        std::string path;
        if (!LocalPathFromFileUri(uri, path)) return 1;
        const std::string_view name = std::string_view(path).substr(path.rfind('/') + 1);
        if (HasScrambledExtension(name) != forScrambled) return 1;
    }
    return 0;
}

}  // namespace

int RunUriAction(const std::vector<std::string>& args, VarnokRunner runVarnok, std::FILE* err) {
    const bool offers = !args.empty() && args[0] == "--offers";
    const size_t first = offers ? 1 : 0;
    // The size test comes first, so args[first] exists when it is read: with --offers, first is 1
    // and 3 arguments are needed.
    if (args.size() < first + 2 || !IsSwitch(args[first])) {
        std::fprintf(err,
                     "usage: varnok-uri </encrypt|/decrypt> FILE-URI...\n"
                     "       varnok-uri --offers </encrypt|/decrypt> FILE-URI...\n"
                     "Runs \"varnok SWITCH PATH\" for the local path of each file:// URI; with\n"
                     "--offers, exits 0 when a menu offers the command for all of them.\n");
        return 2;
    }
    if (offers) return Offers(args[1], {args.begin() + 2, args.end()});
    int status = 0;
    for (size_t i = 1; i < args.size(); ++i) {
        std::string path;
        if (!LocalPathFromFileUri(args[i], path)) {
            std::fprintf(err, "varnok-uri: not a local file's URI: %s\n", args[i].c_str());
            // The remaining URIs are still handled, and a later success does not reset the status.
            status = 1;
            continue;
        }
        if (!runVarnok(args[0], path, err)) status = 1;
    }
    return status;
}

bool RunVarnokFromPath(const std::string& switchArg, const std::string& path, std::FILE* err) {
    // No shell is involved, so the path travels as one argument without quoting.
    char* argv[] = {const_cast<char*>("varnok"), const_cast<char*>(switchArg.c_str()),
                    const_cast<char*>(path.c_str()), nullptr};
    pid_t pid;
    const int rc = posix_spawnp(&pid, "varnok", nullptr, nullptr, argv, environ);
    if (rc != 0) {
        // posix_spawnp returns the error number itself, so the text comes from rc and not from
        // errno.
        std::fprintf(err, "varnok-uri: cannot run varnok: %s\n", std::strerror(rc));
        return false;
    }
    int status;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return false;
    }
    // The child's exit status is not looked at: true means that it was started and waited for.
    return true;
}

}  // namespace varnok::integration
