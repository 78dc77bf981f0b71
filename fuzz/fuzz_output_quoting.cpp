// File names are outside input too: varnok-cli prints each as one shell word. The printed form
// must be one line, one field, free of control characters, and read back by bash as exactly
// the name without running anything; this target reads it back the way bash does.
#include <cstdint>
#include <string>
#include <string_view>

#include "BraceExpansion.h"
#include "FuzzInput.h"
#include "OutputQuoting.h"

using namespace varnok;

namespace {

// A word left bare must mean itself to bash: nothing special to a shell in it, no '#' or '~'
// at its start, no brace expansion, and it is not empty.
bool IsPlainWord(std::string_view word) {
    if (word.empty() || word[0] == '#' || word[0] == '~' || word == "{" || word == "}") {
        return false;
    }
    return word.find_first_of(" !\"$&'()*;<=>?[\\^`|") == std::string_view::npos &&
           !console::BashExpandsBraces(word);
}

// Reads a word made of '...', "..." (with nothing bash would expand or unescape inside) and
// $'...' parts (with the escapes the quoting writes) and \'.
bool ReadBack(std::string_view word, std::string& name) {
    size_t i = 0;
    while (i < word.size()) {
        if (word.compare(i, 2, "\\'") == 0) {
            name += '\'';
            i += 2;
        } else if (word[i] == '\'' || word[i] == '"') {
            const size_t end = word.find(word[i], i + 1);
            if (end == std::string_view::npos) return false;
            const std::string_view inside = word.substr(i + 1, end - i - 1);
            if (word[i] == '"' && inside.find_first_of("$`\\!") != std::string_view::npos) {
                return false;
            }
            name.append(inside);
            i = end + 1;
        } else if (word.compare(i, 2, "$'") == 0) {
            for (i += 2; i < word.size() && word[i] != '\''; ++i) {
                if (word[i] != '\\' || i + 1 >= word.size()) return false;
                const char c = word[++i];
                const std::string_view letters = "abfnrtv";
                const std::string_view codes = "\a\b\f\n\r\t\v";
                if (letters.find(c) != std::string_view::npos) {
                    name += codes[letters.find(c)];
                } else if (i + 2 < word.size() && c >= '0' && c <= '3') {
                    name += static_cast<char>((c - '0') * 64 + (word[i + 1] - '0') * 8 +
                                              (word[i + 2] - '0'));
                    i += 2;
                } else {
                    return false;
                }
            }
            if (i >= word.size()) return false;
            ++i;
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path(reinterpret_cast<const char*>(data), size);
    const std::string printed = console::QuoteForOutput(path);
    bool hasControl = false;
    for (unsigned char c : printed) hasControl |= c < 0x20 || c == 0x7F;
    fuzz::Require(!hasControl);
    if (printed == path) {
        fuzz::Require(IsPlainWord(printed));
        return 0;
    }
    std::string name;
    fuzz::Require(ReadBack(printed, name));
    fuzz::Require(name == path);
    return 0;
}
