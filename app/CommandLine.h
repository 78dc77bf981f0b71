// What the program's arguments ask for:
//   - exactly two arguments whose first, folded to lower case (A to Z only), is "/encrypt" or
//     "/decrypt": one job in place with the default key on the second (scramble, restore);
//   - exactly two arguments whose first starts with '/' and names nothing that exists (lstat
//     fails): a switch the program does not know, which ends it at once;
//   - "--help" or "--version" alone: print and end;
//   - anything else, no argument included: the main window, with every argument a file to list
//     by the rules of a drop (folders, missing paths and duplicates skipped). A path may start
//     with '/' on this system, so two existing paths open the window like any other count.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace varnok {

struct StartRequest {
    enum class Mode { MainWindow, SingleJob, Quit, Help, Version };
    Mode mode = Mode::MainWindow;
    int32_t kind = 0;  // SingleJob: kScramble or kRestore
    std::string path;  // SingleJob: the path exactly as given (bytes)
    // MainWindow: the arguments in their order, a relative one joined to the working folder
    // (with its "." steps left out); absolute ones exactly as given (bytes).
    std::vector<std::string> files;
};

// `args` without the program's own name.
StartRequest ParseStartArguments(const std::vector<std::string>& args);

// The switch folded to lower case, the letters A to Z only.
std::string FoldSwitch(const std::string& text);

// `path` joined to `folder` when it is relative, its "." steps and doubled slashes left out
// ("./a//b" in /home/u is /home/u/a/b); ".." stays, as a symbolic link before it decides where
// it leads. An absolute or empty path is returned as it is.
std::string AbsoluteTo(const std::string& folder, const std::string& path);

extern const char kDesktopUsage[];

}  // namespace varnok
