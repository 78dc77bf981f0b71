#include "OutputQuoting.h"

#include <vector>

#include "BraceExpansion.h"
#include "PathCharacters.h"

namespace varnok::console {

namespace {

// Characters that make ls quote a name wherever they stand: each is special to some shell in
// some place of a word ('=' in an assignment, '^' in old Bourne shells, '!' in bash's history).
constexpr std::string_view kShellSpecial = " !\"$&'()*;<=>?[\\^`|";

// The ASCII characters besides letters and digits that ls leaves as they are inside double
// quotes.
constexpr std::string_view kPlainInDoubleQuotes = " %+,-./:@]_'";

bool IsQuote(const PathCharacter& c) { return c.bytes == "'"; }

bool AllPrintable(const std::vector<PathCharacter>& characters) {
    for (const PathCharacter& c : characters) {
        if (!c.printable) return false;
    }
    return true;
}

bool NeedsQuoting(std::string_view path, const std::vector<PathCharacter>& characters) {
    // A word that starts with '#' is a comment and one that starts with '~' a home folder; a
    // lone brace is a reserved word.
    return path.empty() || path.find_first_of(kShellSpecial) != std::string_view::npos ||
           path[0] == '#' || path[0] == '~' || path == "{" || path == "}" ||
           !AllPrintable(characters) || BashExpandsBraces(path);
}

bool FitsInDoubleQuotes(std::string_view path, const std::vector<PathCharacter>& characters) {
    if (path.find('\'') == std::string_view::npos || !AllPrintable(characters)) return false;
    for (size_t i = 0; i < path.size(); ++i) {
        const auto c = static_cast<unsigned char>(path[i]);
        const bool alphanumeric =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        const bool plain =
            c >= 0x80 || alphanumeric ||
            kPlainInDoubleQuotes.find(static_cast<char>(c)) != std::string_view::npos;
        if (!plain && !(i == 0 && (c == '#' || c == '~'))) return false;
    }
    return true;
}

std::string InDoubleQuotes(std::string_view path) {
    std::string out = "\"";
    out += path;
    out += '"';
    return out;
}

void AppendEscape(std::string& out, std::string_view bytes) {
    // The characters with a C escape of their own, and their letters.
    constexpr std::string_view kCodes = "\a\b\f\n\r\t\v";
    constexpr std::string_view kLetters = "abfnrtv";
    for (const char c : bytes) {
        out += '\\';
        const size_t named = kCodes.find(c);
        if (named != std::string_view::npos) {
            out += kLetters[named];
            continue;
        }
        const auto byte = static_cast<unsigned char>(c);
        out += static_cast<char>('0' + (byte >> 6));
        out += static_cast<char>('0' + ((byte >> 3) & 7));
        out += static_cast<char>('0' + (byte & 7));
    }
}

std::string InSingleQuotes(const std::vector<PathCharacter>& characters) {
    bool holdsQuote = false;
    for (const PathCharacter& c : characters) holdsQuote |= IsQuote(c);
    const bool startsPlain =
        !characters.empty() && characters.front().printable && !IsQuote(characters.front());
    // ls writes a name that holds a single quote twice, and the second writing starts in the
    // state the first one ended in: after a final escape, as if an escape part were open. Before
    // an ordinary first character that gives one pair of empty quotes more, kept so that the
    // bytes match; before an escape it loses that part's opening '$', which is not copied.
    bool inEscapePart = holdsQuote && !characters.back().printable && startsPlain;
    std::string out = "'";
    for (const PathCharacter& c : characters) {
        if (!c.printable) {
            if (!inEscapePart) out += "'$'";  // close the plain part, open an escape part
            inEscapePart = true;
            AppendEscape(out, c.bytes);
        } else if (IsQuote(c)) {
            out += "'\\''";  // close the part, a quoted quote, open a plain part
            inEscapePart = false;
        } else {
            if (inEscapePart) out += "''";  // close the escape part, open a plain part
            inEscapePart = false;
            out += c.bytes;
        }
    }
    out += '\'';
    return out;
}

}  // namespace

std::string QuoteForOutput(std::string_view path) {
    const std::vector<PathCharacter> characters = SplitCharacters(path);
    if (!NeedsQuoting(path, characters)) return std::string(path);
    if (FitsInDoubleQuotes(path, characters)) return InDoubleQuotes(path);
    return InSingleQuotes(characters);
}

std::string NameForMessage(std::string_view path) {
    const std::string quoted = QuoteForOutput(path);
    return quoted != path ? quoted : "'" + quoted + "'";
}

}  // namespace varnok::console
