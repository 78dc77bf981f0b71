// The characters of a path as varnok-cli prints it: which bytes form one character and whether
// that character can be shown as it is on a UTF-8 terminal.
#pragma once

#include <string_view>
#include <vector>

namespace varnok::console {

struct PathCharacter {
    std::string_view bytes;  // one valid UTF-8 character, or one byte that is not UTF-8
    bool printable;          // false for a byte that is not UTF-8
};

// Splits `text` into its characters, in order; together their bytes are `text`. A character is
// printable when the system's C.UTF-8 locale says so (iswprint), which is the table that
// `ls` consults under that locale: controls (U+0000 to U+001F, U+007F to U+009F), the line and
// paragraph separators U+2028 and U+2029 and code points that Unicode has not assigned are not.
// On a system without that locale the same rule holds, except that every code point outside
// the controls, the two separators and the noncharacters counts as assigned.
std::vector<PathCharacter> SplitCharacters(std::string_view text);

}  // namespace varnok::console
