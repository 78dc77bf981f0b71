#include "BraceExpansion.h"

#include <cerrno>
#include <cinttypes>
#include <climits>
#include <cstdint>
#include <string>

namespace varnok::console {

namespace {

constexpr size_t kNone = std::string_view::npos;

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// strtoimax at the start of `text`, as bash reads the numbers of a sequence: the bytes it took
// (0: no number there), and whether the number is out of range.
size_t ReadNumber(std::string_view text, intmax_t& value, bool& overflow) {
    const std::string copy(text);
    char* end = nullptr;
    errno = 0;
    value = std::strtoimax(copy.c_str(), &end, 10);
    overflow = errno == ERANGE;
    return static_cast<size_t>(end - copy.c_str());
}

// The position of the '}' that closes the brace expression opened at `open`: the first '}' at
// the opening's own level after a ',' or a ".." (not right before a '}') at that level.
size_t ClosingBrace(std::string_view word, size_t open) {
    int level = 0;
    bool separated = false;
    for (size_t i = open + 1; i < word.size(); ++i) {
        const char c = word[i];
        if (c == '}' && level == 0 && separated) return i;
        if (c == '{') {
            ++level;
        } else if (c == '}' && level > 0) {
            --level;
        } else if (level == 0 && (c == ',' || (word.compare(i, 2, "..") == 0 &&
                                               (i + 2 >= word.size() || word[i + 2] != '}')))) {
            separated = true;
        }
    }
    return kNone;
}

// Whether bash would produce the sequence: it refuses one whose ends lie too far apart.
bool SequenceFits(intmax_t start, intmax_t end, intmax_t step) {
    if (start < end && step == INTMAX_MIN) return false;
    const bool spanOutOfRange =
        start < 0 ? end > (INTMAX_MAX - 2) + start : end < (INTMAX_MIN + 3) + start;
    if (spanOutOfRange) return false;
    const uintmax_t span =
        start < end ? static_cast<uintmax_t>(end - start) : static_cast<uintmax_t>(start - end);
    const uintmax_t stride = step == 0  ? 1
                             : step < 0 ? 0 - static_cast<uintmax_t>(step)
                                        : static_cast<uintmax_t>(step);
    return span / stride <= static_cast<uintmax_t>(INT_MAX - 3);
}

// Whether the text between the braces is a sequence bash expands: "X..Y" or "X..Y..STEP",
// with X and Y both whole numbers or both single ASCII letters and STEP a whole number.
bool IsSequence(std::string_view inside) {
    const size_t dots = inside.find("..");
    if (dots == kNone) return false;
    const std::string_view left = inside.substr(0, dots);
    const std::string_view right = inside.substr(dots + 2);
    if (left.empty() || right.empty()) return false;
    enum class Kind { Bad, Number, Letter };

    intmax_t start = 0, end = 0, step = 1;
    bool overflow = false;
    Kind leftKind = Kind::Bad;
    if (ReadNumber(left, start, overflow) == left.size() && !overflow) {
        leftKind = Kind::Number;
    } else if (left.size() == 1 && IsLetter(left[0])) {
        leftKind = Kind::Letter;
        start = left[0];
    }

    Kind rightKind = Kind::Bad;
    size_t used = 0;
    const bool signedDigit =
        (right[0] == '+' || right[0] == '-') && right.size() > 1 && IsDigit(right[1]);
    if (IsDigit(right[0]) || signedDigit) {
        used = ReadNumber(right, end, overflow);
        if (!overflow && (used == right.size() || right[used] == '.')) rightKind = Kind::Number;
    } else if (IsLetter(right[0]) && (right.size() == 1 || right[1] == '.')) {
        rightKind = Kind::Letter;
        end = right[0];
        used = 1;
    }
    if (leftKind == Kind::Bad || leftKind != rightKind) return false;

    std::string_view rest = right.substr(used);
    if (rest.size() > 2 && rest.compare(0, 2, "..") == 0) {
        const size_t stepLength = ReadNumber(rest.substr(2), step, overflow);
        if (overflow) return false;
        rest.remove_prefix(2 + stepLength);
    }
    return rest.empty() && SequenceFits(start, end, step);
}

// The first brace expression of `text` as bash finds it, from `open` to `close`; false when
// there is none.
bool FindBraceExpression(std::string_view text, size_t& open, size_t& close) {
    for (open = text.find('{'); open != kNone; open = text.find('{', open + 1)) {
        if (open == 0 && text.size() > 1 && text[1] == '}') continue;  // bash passes it by
        close = ClosingBrace(text, open);
        if (close != kNone) return true;
    }
    return false;
}

}  // namespace

bool BashExpandsBraces(std::string_view word) {
    // `text` is what bash is looking at: the word, then what follows a brace expression that
    // stays as it is.
    for (std::string_view text = word;;) {
        size_t open = 0, close = 0;
        if (!FindBraceExpression(text, open, close)) return false;
        const std::string_view inside = text.substr(open + 1, close - open - 1);
        if (inside.find(',') != kNone || IsSequence(inside)) return true;
        text.remove_prefix(close + 1);
    }
}

}  // namespace varnok::console
