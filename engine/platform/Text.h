// Conversions between the engine's UTF-16 strings and the system's UTF-8, and the small
// printf-style formatting the messages and trailers need.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace varnok {

// One UTF-8 sequence: the code point it encodes and how many bytes it takes.
struct Utf8Sequence {
    char32_t codePoint = 0;
    size_t length = 0;
};

// The sequence that starts at byte `at` of `text` (which must be inside it). Nothing when the
// bytes there are not one well-formed sequence: a stray continuation or invalid lead byte, a
// sequence cut short by the end of `text`, an overlong form, a surrogate or a code point
// above U+10FFFF.
std::optional<Utf8Sequence> DecodeUtf8(std::string_view text, size_t at);

// Appends the UTF-8 form of `codePoint` to `out`. Refuses (returns false, appends nothing)
// a surrogate or a code point above U+10FFFF, which have no UTF-8 form.
bool AppendUtf8(char32_t codePoint, std::string& out);

// Strict conversions: malformed input (an unpaired surrogate, an invalid or overlong UTF-8
// sequence) makes them return false, so a path is never mangled into another one.
bool Utf8ToUtf16(std::string_view in, std::u16string& out);
bool Utf16ToUtf8(std::u16string_view in, std::string& out);

// Replaces the first "%d" or "%03d" in a message template with a decimal number.
std::u16string FormatMessageText(std::u16string_view tmpl, long long value);

// The eight upper-case hexadecimal digits of a value ("%08X"), as ASCII.
std::string Hex8(uint32_t value);

}  // namespace varnok
