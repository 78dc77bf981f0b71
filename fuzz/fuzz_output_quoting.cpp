// File names are outside input too: varnok-cli prints them quoted when they hold control
// characters. The printed form must be one line, one field, free of control characters, and
// read back by a shell as exactly the name; this target reads it back the way a shell does.
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzInput.h"
#include "OutputQuoting.h"

using namespace varnok;

namespace {

// Reads a word made of '...' and $'...' parts (with the escapes the quoting writes) and '\''.
bool ReadBack(std::string_view word, std::string& name) {
    size_t i = 0;
    while (i < word.size()) {
        if (word.compare(i, 2, "\\'") == 0) {
            name += '\'';
            i += 2;
        } else if (word[i] == '\'') {
            const size_t end = word.find('\'', i + 1);
            if (end == std::string_view::npos) return false;
            name.append(word.substr(i + 1, end - i - 1));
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
    const std::string printed = cli::QuoteForOutput(path);
    bool hasControl = false;
    for (unsigned char c : printed) hasControl |= c < 0x20 || c == 0x7F;
    fuzz::Require(!hasControl);
    if (printed == path) return 0;  // nothing to quote
    std::string name;
    fuzz::Require(ReadBack(printed, name));
    fuzz::Require(name == path);
    return 0;
}
