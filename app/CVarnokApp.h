// The program's start-up: reads the arguments, then runs the one job of "/encrypt FILE" or
// "/decrypt FILE" (in the progress window, or with a text bar when there is no display), opens
// the main window (with the files named on the command line in its list), prints help or the
// version, or ends at once.
#pragma once

#include <string>
#include <vector>

namespace varnok {

class CVarnokApp {
public:
    // `args` are the arguments after the program's name; `program` is argv[0]. Returns the
    // process's exit code.
    int InitInstance(const std::vector<std::string>& args, const char* program);

private:
    int RunSingleJobWindow(const std::string& path, int kind, const std::string& platform,
                           const char* program);
    int RunSingleJobInTerminal(const std::string& path, int kind);
    int RunMainWindow(const std::string& platform, const char* program,
                      const std::vector<std::string>& files);
};

}  // namespace varnok
