#pragma once

#include <string>
#include <string_view>

namespace varnok::integration {

// Quotes `text` as one word for the POSIX shell: wrapped in single quotes, each single quote
// written as '\''. Any byte sequence survives unchanged, newlines included.
std::string ShellQuote(std::string_view text);

}  // namespace varnok::integration
