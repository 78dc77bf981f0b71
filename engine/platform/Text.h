// Conversions between the engine's UTF-16 strings and the system's UTF-8, and the small
// printf-style formatting the messages and trailers need.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace varnok {

// Strict conversions: malformed input (an unpaired surrogate, an invalid or overlong UTF-8
// sequence) makes them return false, so a path is never mangled into another one.
bool Utf8ToUtf16(std::string_view in, std::u16string& out);
bool Utf16ToUtf8(std::u16string_view in, std::string& out);

// Replaces the first "%d" or "%03d" in a message template with a decimal number.
std::u16string FormatMessageText(std::u16string_view tmpl, long long value);

// The eight upper-case hexadecimal digits of a value ("%08X"), as ASCII.
std::string Hex8(uint32_t value);

}  // namespace varnok
