#include "PathCharacters.h"

#include <locale.h>
#include <wctype.h>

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

// Used only when the system has no C.UTF-8 locale.
bool PrintableWithoutLocale(uint32_t cp) {
    const bool control = cp < 0x20 || (cp >= 0x7F && cp <= 0x9F);
    const bool separator = cp == 0x2028 || cp == 0x2029;
    const bool noncharacter = (cp >= 0xFDD0 && cp <= 0xFDEF) || (cp & 0xFFFE) == 0xFFFE;
    return !control && !separator && !noncharacter;
}

bool IsPrintable(uint32_t cp) {
    // The printed text is UTF-8 whatever the user's locale, so the classes of a UTF-8 locale
    // decide, not those of the locale the program runs in. Opened once, kept for the process.
    static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
    if (utf8 == locale_t{}) return PrintableWithoutLocale(cp);
    return iswprint_l(static_cast<wint_t>(cp), utf8) != 0;
}

}  // namespace

std::vector<PathCharacter> SplitCharacters(std::string_view text) {
    std::vector<PathCharacter> characters;
    while (!text.empty()) {
        uint32_t cp = 0;
        const size_t length = DecodeCharacter(text, cp);
        const size_t take = length == 0 ? 1 : length;
        characters.push_back({text.substr(0, take), length != 0 && IsPrintable(cp)});
        text.remove_prefix(take);
    }
    return characters;
}

}  // namespace varnok::cli
