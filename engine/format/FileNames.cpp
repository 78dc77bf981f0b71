/*
 * Cuts paths into folder, base name and extension, and derives from them the names of restored
 * files and of numbered pieces. SplitPath makes the cut that FolderOf, FileNameOf and IsPieceName
 * build on, while PieceName puts a number behind what PieceStem leaves.
 */
#include "format/FileNames.h"

#include <cstdio>
#include <string>

namespace varnok {

PathParts SplitPath(const std::u16string& path) {
    PathParts parts;
    const auto slash = path.rfind(u'/');
    const size_t nameStart = slash == std::u16string::npos ? 0 : slash + 1;
    parts.folder = path.substr(0, nameStart);
    const std::u16string name = path.substr(nameStart);
    // Searched in the name alone, so a dot in a folder is not taken for an extension:
    // "a.b/c.tar.gz" gives "a.b/", "c.tar" and ".gz".
    const auto dot = name.rfind(u'.');
    if (dot == std::u16string::npos) {
        parts.baseName = name;
    } else {
        parts.baseName = name.substr(0, dot);
        parts.extension = name.substr(dot);
    }
    return parts;
}

std::u16string FolderOf(const std::u16string& path) { return SplitPath(path).folder; }

std::u16string FileNameOf(const std::u16string& path) {
    return path.substr(SplitPath(path).folder.size());
}

std::u16string RestoredName(const std::u16string& path) {
    static constexpr std::u16string_view ext(kScrambledExtension);
    if (path.size() < ext.size()) return path;
    for (size_t i = 0; i < ext.size(); ++i) {
        char16_t c = path[path.size() - ext.size() + i];
        // Folds ASCII capitals only, so kScrambledExtension must be in lower case to match.
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
        if (c != ext[i]) return path;
    }
    return path.substr(0, path.size() - ext.size());
}

std::u16string PieceStem(const std::u16string& path) {
    const auto dot = path.rfind(u'.');
    return dot == std::u16string::npos ? std::u16string() : path.substr(0, dot);
}

std::u16string PieceName(const std::u16string& path, int number) {
    char digits[16];
    // Three digits are the minimum, not a limit: 7 gives ".007" and 1000 gives ".1000".
    std::snprintf(digits, sizeof digits, ".%03d", number);
    const std::string ascii(digits);
    return PieceStem(path) + std::u16string(ascii.begin(), ascii.end());
}

bool IsPieceName(const std::u16string& path) {
    const std::u16string extension = SplitPath(path).extension;
    // The dot counts too, so at least three digits are needed: ".001" passes, ".01" does not.
    if (extension.size() < 4) return false;
    for (size_t i = 1; i < extension.size(); ++i) {
        if (extension[i] < u'0' || extension[i] > u'9') return false;
    }
    return true;
}

}  // namespace varnok
