// Whether bash would turn a word into other words by brace expansion ("{a,b}", "{1..3}").
// `ls --quoting-style=shell-escape` leaves such names unquoted, so bash would not read them back
// as the name; varnok-cli quotes them.
#pragma once

#include <string_view>

namespace varnok::console {

// Whether brace expansion in bash 5 changes `word`, read as one unquoted word. Meant for words
// that hold nothing else a shell treats specially (no quote, backslash, '$', blank or control
// character), as bash's own reading of those is not followed here. Follows bash's rules: the
// first '{' whose matching '}' (at the same nesting level) comes after a ',' or a ".." at that
// level starts a brace expression, except a "{}" at the start of the text looked at; with a ','
// anywhere inside, it expands; without, it expands only when it is a sequence that bash accepts
// ("{1..9}", "{a..z..2}"), and otherwise bash goes on after its '}'.
bool BashExpandsBraces(std::string_view word);

}  // namespace varnok::console
