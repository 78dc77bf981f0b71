// Progress of the running file as a bar on standard error, and the engine's user messages.
#pragma once

#include <cstdio>
#include <string>

#include "work/JobOption.h"

namespace varnok::console {

class TerminalProgress : public ProgressSink {
public:
    // The bar is drawn only when `drawBar` is set (standard error is a terminal); messages are
    // always written, after the program's name.
    TerminalProgress(std::FILE* out, bool drawBar, const char* program = "varnok-cli")
        : out_(out), drawBar_(drawBar), program_(program) {}

    // Starts the bar for the next file.
    void Begin(const std::string& label);
    // Removes the bar before the file's result line is printed.
    void End();

    void SetPos(unsigned percent) override;
    void ShowMessage(const std::u16string& text) override;

private:
    void Draw();

    std::FILE* out_;
    bool drawBar_;
    const char* program_;
    bool shown_ = false;
    unsigned percent_ = 0;
    std::string label_;
};

}  // namespace varnok::console
