// What the program's arguments ask for. Exactly two arguments, a switch and a path, run one
// job in place with the default key: "/encrypt" scrambles, "/decrypt" restores (the switch is
// compared after folding A to Z to lower case); any other switch ends the program at once.
// "--help" and "--version" alone print and end. Every other argument count opens the main
// window and the arguments are ignored.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace varnok {

struct StartRequest {
    enum class Mode { MainWindow, SingleJob, Quit, Help, Version };
    Mode mode = Mode::MainWindow;
    int32_t kind = 0;      // SingleJob: kScramble or kRestore
    std::string path;      // SingleJob: the path exactly as given (bytes)
};

// `args` without the program's own name.
StartRequest ParseStartArguments(const std::vector<std::string>& args);

// The switch folded to lower case, the letters A to Z only.
std::string FoldSwitch(const std::string& text);

extern const char kDesktopUsage[];

}  // namespace varnok
