// How varnok-cli prints a path, so that a script can rely on one line per file and three
// TAB-separated fields whatever the file's name holds.
#pragma once

#include <string>
#include <string_view>

namespace varnok::cli {

// A path without control characters comes back unchanged. A path with any (a newline, a TAB,
// any other of U+0000 to U+001F and U+007F to U+009F), or with bytes that are not UTF-8, comes
// back quoted the way `ls --quoting-style=shell-escape` quotes it: in single quotes, each such
// character as a $'...' escape (\n, \t and the other C escapes, else three octal digits per
// byte), a single quote as '\''. The result is one shell word that names the file.
std::string QuoteForOutput(std::string_view path);

// The path for a message: as QuoteForOutput gives it when it had to be quoted, else in single
// quotes.
std::string NameForMessage(std::string_view path);

}  // namespace varnok::cli
