#include "PathCharacters.h"

#include <locale.h>
#include <wctype.h>

#include <cstdint>

#include "platform/Text.h"

namespace varnok::console {

namespace {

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
        // A byte that does not start a well-formed sequence is a character of its own.
        const std::optional<Utf8Sequence> sequence = DecodeUtf8(text, 0);
        const size_t take = sequence ? sequence->length : 1;
        characters.push_back({text.substr(0, take), sequence && IsPrintable(sequence->codePoint)});
        text.remove_prefix(take);
    }
    return characters;
}

}  // namespace varnok::console
