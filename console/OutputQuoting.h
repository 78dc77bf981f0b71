// How varnok-cli prints a path, so that a script can rely on one line per file and three
// TAB-separated fields whatever the file's name holds, and read the path back through a shell.
#pragma once

#include <string>
#include <string_view>

namespace varnok::console {

// The path as one shell word, byte for byte as `ls --quoting-style=shell-escape` (GNU coreutils
// 9.1, under the C.UTF-8 locale) prints a name, the whole path taken as one name the way
// `ls -d DIR/NAME` prints it:
// - as it is, when every character is printable (see PathCharacters.h) and none is special to a
//   shell: not one of space ! " $ & ' ( ) * ; < = > ? [ \ ^ ` |, no '#' or '~' at the start,
//   not a lone '{' or '}', and not empty;
// - in double quotes when it holds a single quote and otherwise only letters, digits, spaces,
//   printable non-ASCII characters, any of % + , - . / : @ ] _ and a '#' or '~' at the start:
//   "it's", "l'été";
// - else in single quotes, each character that is not printable (or not UTF-8) as a $'...'
//   escape (\a \b \t \n \v \f \r, else three octal digits per byte), and a single quote as '\''.
//   Like ls, a name that holds a single quote and ends in such an escape starts with one pair of
//   empty quotes more when its first character is an ordinary one.
// Bash reads the word back as exactly the path and runs nothing. Where the word ls prints does
// not read back, the word differs, in two cases only:
// - a name that holds a single quote, starts with an escape and ends in one: ls leaves out the
//   '$' of the first escape part ('\n'\'''$'\n' for newline, quote, newline), which would read
//   back as a backslash and an n; here it is kept (''$'\n'\'''$'\n');
// - a name that ls leaves unquoted but that bash would brace-expand ({a,b}, x{1..3}): here it
//   is in single quotes ('{a,b}').
std::string QuoteForOutput(std::string_view path);

// The path for a message: as QuoteForOutput gives it when it had to be quoted, else in single
// quotes.
std::string NameForMessage(std::string_view path);

}  // namespace varnok::console
