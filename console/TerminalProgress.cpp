/*
 * Redraws one terminal line in place: each draw returns to the first column, writes bar,
 * percentage and label, then clears the rest of the line. A message first erases the bar, then has
 * it drawn again below.
 */
#include "TerminalProgress.h"

#include "platform/Text.h"

namespace varnok::console {

namespace {
constexpr int kBarWidth = 30;
constexpr size_t kLabelWidth = 40;
}  // namespace

void TerminalProgress::Begin(const std::string& label) {
    // Keep the end of long paths: the file name is the part worth seeing.
    label_ = label.size() > kLabelWidth ? "..." + label.substr(label.size() - kLabelWidth) : label;
    percent_ = 0;
    Draw();
}

void TerminalProgress::End() {
    if (drawBar_ && shown_) std::fprintf(out_, "\r\033[K");
    std::fflush(out_);
    shown_ = false;
}

void TerminalProgress::SetPos(unsigned percent) {
    // Above 100, the number of dots in Draw would go negative and become a huge size_t.
    percent_ = percent > 100 ? 100 : percent;
    Draw();
}

void TerminalProgress::ShowMessage(const std::u16string& text) {
    End();
    std::string utf8;
    Utf16ToUtf8(text, utf8);
    std::fprintf(out_, "%s: %s\n", program_, utf8.c_str());
    std::fflush(out_);
    Draw();
}

void TerminalProgress::Draw() {
    if (!drawBar_) return;
    // Rounds down: 50 gives 15 of 30 marks and 99 gives 29, so only 100 fills the bar.
    const int filled = static_cast<int>(percent_ * kBarWidth / 100);
    std::string bar(static_cast<size_t>(filled), '#');
    bar.append(static_cast<size_t>(kBarWidth - filled), '.');
    std::fprintf(out_, "\r[%s] %3u%% %s\033[K", bar.c_str(), percent_, label_.c_str());
    std::fflush(out_);
    shown_ = true;
}

}  // namespace varnok::console
