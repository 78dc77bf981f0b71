/*
 * Copies the text byte by byte between single quotes.
 */
#include "ShellQuote.h"

namespace varnok::integration {

std::string ShellQuote(std::string_view text) {
    std::string quoted = "'";
    for (const char c : text) {
        if (c == '\'') {
            // Closes the quotes, adds an escaped quote and reopens them: a'b becomes 'a'\''b'.
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    quoted += '\'';
    return quoted;
}

}  // namespace varnok::integration
