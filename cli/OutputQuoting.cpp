#include "OutputQuoting.h"

#include <cstdint>

namespace varnok::cli {

namespace {

// The length of the valid UTF-8 character at the start of `text` and its code point; 0 when
// the bytes there are not one (a stray byte, a cut or overlong sequence, a surrogate).
size_t DecodeCharacter(std::string_view text, uint32_t& cp) {
    const auto b0 = static_cast<unsigned char>(text[0]);
    size_t length;
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    } else if ((b0 & 0xE0) == 0xC0) {
        cp = b0 & 0x1F;
        length = 2;
    } else if ((b0 & 0xF0) == 0xE0) {
        cp = b0 & 0x0F;
        length = 3;
    } else if ((b0 & 0xF8) == 0xF0) {
        cp = b0 & 0x07;
        length = 4;
    } else {
        return 0;
    }
    if (text.size() < length) return 0;
    for (size_t k = 1; k < length; ++k) {
        const auto b = static_cast<unsigned char>(text[k]);
        if ((b & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    static constexpr uint32_t kMinForLength[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMinForLength[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return length;
}

bool IsControl(uint32_t cp) { return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F); }

// Splits the text into characters: `visit(bytes, escaped)` for each, where `escaped` says that
// it must be written as an escape (a control character, or one byte that is not UTF-8).
template <typename Visit>
void ForEachCharacter(std::string_view text, Visit visit) {
    while (!text.empty()) {
        uint32_t cp = 0;
        const size_t length = DecodeCharacter(text, cp);
        const size_t take = length == 0 ? 1 : length;
        visit(text.substr(0, take), length == 0 || IsControl(cp));
        text.remove_prefix(take);
    }
}

void AppendEscape(std::string& out, std::string_view bytes) {
    // The characters with a C escape of their own, and their letters.
    constexpr std::string_view kCodes = "\a\b\f\n\r\t\v";
    constexpr std::string_view kLetters = "abfnrtv";
    for (const char c : bytes) {
        out += '\\';
        const size_t named = kCodes.find(c);
        if (named != std::string_view::npos) {
            out += kLetters[named];
            continue;
        }
        const auto byte = static_cast<unsigned char>(c);
        out += static_cast<char>('0' + (byte >> 6));
        out += static_cast<char>('0' + ((byte >> 3) & 7));
        out += static_cast<char>('0' + (byte & 7));
    }
}

}  // namespace

std::string QuoteForOutput(std::string_view path) {
    bool needsQuoting = false;
    ForEachCharacter(path, [&](std::string_view, bool escaped) { needsQuoting |= escaped; });
    if (!needsQuoting) return std::string(path);

    // ls prints one pair of empty quotes more at the start when the name holds a single quote,
    // ends in an escape and starts with a plain character; the same bytes here let a script
    // compare the two. (When such a name starts with an escape, ls drops that escape's $; it is
    // kept here, so that the word always reads back as the name.)
    bool holdsQuote = false, endsInEscape = false, startsPlain = false, first = true;
    ForEachCharacter(path, [&](std::string_view bytes, bool escaped) {
        const bool quote = !escaped && bytes == "'";
        if (first) startsPlain = !escaped && !quote;
        first = false;
        holdsQuote |= quote;
        endsInEscape = escaped;
    });
    std::string out = holdsQuote && endsInEscape && startsPlain ? "'''" : "'";
    bool inEscape = false;  // inside a $'...' part
    ForEachCharacter(path, [&](std::string_view bytes, bool escaped) {
        if (escaped) {
            if (!inEscape) out += "'$'";  // close the plain part, open an escape part
            inEscape = true;
            AppendEscape(out, bytes);
        } else if (bytes == "'") {
            out += "'\\''";  // close the part, a quoted quote, open a plain part
            inEscape = false;
        } else {
            if (inEscape) out += "''";  // close the escape part, open a plain part
            inEscape = false;
            out += bytes;
        }
    });
    out += '\'';
    return out;
}

std::string NameForMessage(std::string_view path) {
    const std::string quoted = QuoteForOutput(path);
    return quoted != path ? quoted : "'" + quoted + "'";
}

}  // namespace varnok::cli
