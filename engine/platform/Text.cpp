/*
 * Converts text between UTF-8 and UTF-16 one code point at a time, and turns numbers into text.
 * The string conversions loop over the single-sequence functions, which refuse surrogates and
 * values above U+10FFFF. They fill the caller's string as they go, so after a false return it
 * holds whatever was converted before the bad input.
 */
#include "platform/Text.h"

#include <cstdio>

namespace varnok {

namespace {

bool IsSurrogate(char32_t cp) { return cp >= 0xD800 && cp <= 0xDFFF; }

}  // namespace

std::optional<Utf8Sequence> DecodeUtf8(std::string_view text, size_t at) {
    const auto b0 = static_cast<unsigned char>(text[at]);
    char32_t cp;
    size_t length;
    if (b0 < 0x80) {
        return Utf8Sequence{b0, 1};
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
        return std::nullopt;
    }
    // Subtracting keeps the test free of overflow, since `at` is inside the text; it also keeps
    // the loop below in bounds.
    if (text.size() - at < length) return std::nullopt;
    for (size_t k = 1; k < length; ++k) {
        const auto b = static_cast<unsigned char>(text[at + k]);
        if ((b & 0xC0) != 0x80) return std::nullopt;
        // Each continuation byte adds six bits: E2 82 AC starts as 2, becomes 0x82, then 0x20AC.
        cp = (cp << 6) | (b & 0x3F);
    }
    // The shortest form is the only valid one, so each length has a smallest code point.
    static constexpr char32_t kMinForLength[] = {0, 0, 0x80, 0x800, 0x10000};
    // C0 80 decodes to 0, below the two-byte minimum of 0x80, and is refused here.
    if (cp < kMinForLength[length] || cp > 0x10FFFF || IsSurrogate(cp)) return std::nullopt;
    return Utf8Sequence{cp, length};
}

bool AppendUtf8(char32_t cp, std::string& out) {
    if (cp > 0x10FFFF || IsSurrogate(cp)) return false;
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
    return true;
}

bool Utf8ToUtf16(std::string_view in, std::u16string& out) {
    out.clear();
    // Enough for any input: a sequence of one to three bytes gives one unit, and four bytes give
    // two.
    out.reserve(in.size());
    for (size_t i = 0; i < in.size();) {
        const std::optional<Utf8Sequence> sequence = DecodeUtf8(in, i);
        if (!sequence) return false;
        char32_t cp = sequence->codePoint;
        if (cp >= 0x10000) {
            // U+1F600 leaves 0xF600 here; its upper ten bits give D83D and its lower ten DE00.
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
        i += sequence->length;
    }
    return true;
}

bool Utf16ToUtf8(std::u16string_view in, std::string& out) {
    out.clear();
    // Only a starting size: one unit can need three bytes, and the string then grows.
    out.reserve(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        char32_t cp = in[i];
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            if (i + 1 >= in.size() || in[i + 1] < 0xDC00 || in[i + 1] > 0xDFFF) return false;
            cp = 0x10000 + ((cp - 0xD800) << 10) + (in[i + 1] - 0xDC00);
            ++i;
        }
        // A lone low surrogate is refused here; a pair has become one code point above.
        if (!AppendUtf8(cp, out)) return false;
    }
    return true;
}

std::u16string FormatMessageText(std::u16string_view tmpl, long long value) {
    std::u16string out(tmpl);
    static constexpr std::u16string_view kPlaceholders[] = {u"%d", u"%03d"};
    // "%d" does not occur inside "%03d", so looking for the short form first cannot split the long
    // one.
    for (std::u16string_view placeholder : kPlaceholders) {
        const auto at = out.find(placeholder);
        if (at == std::u16string::npos) continue;
        char digits[32];
        // A placeholder of two characters is "%d". The value 7 becomes "7" for it and "007" for
        // the padded form.
        std::snprintf(digits, sizeof digits, placeholder.size() == 2 ? "%lld" : "%03lld", value);
        const std::string ascii(digits);
        // Digits and a minus sign are ASCII, so each char widens to one UTF-16 unit unchanged.
        out.replace(at, placeholder.size(), std::u16string(ascii.begin(), ascii.end()));
        break;
    }
    return out;
}

std::string Hex8(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(value));
    return text;
}

}  // namespace varnok
