#include "UriAction.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>

#include "FileUri.h"

extern char** environ;

namespace varnok::integration {

int RunUriAction(const std::vector<std::string>& args, VarnokRunner runVarnok, std::FILE* err) {
    if (args.size() < 2 || (args[0] != "/encrypt" && args[0] != "/decrypt")) {
        std::fprintf(err,
                     "usage: varnok-uri </encrypt|/decrypt> FILE-URI...\n"
                     "Runs \"varnok SWITCH PATH\" for the local path of each file:// URI.\n");
        return 2;
    }
    int status = 0;
    for (size_t i = 1; i < args.size(); ++i) {
        std::string path;
        if (!LocalPathFromFileUri(args[i], path)) {
            std::fprintf(err, "varnok-uri: not a local file's URI: %s\n", args[i].c_str());
            status = 1;
            continue;
        }
        if (!runVarnok(args[0], path, err)) status = 1;
    }
    return status;
}

bool RunVarnokFromPath(const std::string& switchArg, const std::string& path, std::FILE* err) {
    char* argv[] = {const_cast<char*>("varnok"), const_cast<char*>(switchArg.c_str()),
                    const_cast<char*>(path.c_str()), nullptr};
    pid_t pid;
    const int rc = posix_spawnp(&pid, "varnok", nullptr, nullptr, argv, environ);
    if (rc != 0) {
        std::fprintf(err, "varnok-uri: cannot run varnok: %s\n", std::strerror(rc));
        return false;
    }
    int status;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return false;
    }
    return true;
}

}  // namespace varnok::integration
