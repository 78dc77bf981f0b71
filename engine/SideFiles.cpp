/*
 * Builds the paths of hidden files that lie in the same folder as the file they serve. RecordPath
 * and TempOutputPrefix split off the folder, have HiddenName wrap the bare file name, and put the
 * folder back in front. HiddenName drops the name when the result would be too long, so RecordPath
 * also supplies a checksum of it.
 */
#include "SideFiles.h"

#include "Naming.h"
#include "Text.h"
#include "UnitChecksums.h"

namespace varnok {

namespace {

// The longest file name the system takes, in bytes.
constexpr size_t kNameMax = 255;

constexpr char16_t kRecordSuffix[] = u".varnok-recovery";
constexpr char16_t kTempSuffix[] = u".new";
constexpr char16_t kOutputSuffix[] = u".varnok-";
// What CreateUnique appends.
constexpr size_t kUniqueLength = 6;

// The limit counts bytes, not UTF-16 units: a Hangul syllable is one unit but three bytes.
size_t Utf8Length(const std::u16string& text) {
    std::string utf8;
    Utf16ToUtf8(text, utf8);
    return utf8.size();
}

std::u16string Hex16(uint64_t value) {
    static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
    std::u16string hex(16, u'0');
    // Filled from the last digit back, so leading zeros stay: 0x1AF gives thirteen zeros, then
    // 1AF.
    for (int i = 15; i >= 0; --i, value >>= 4) hex[static_cast<size_t>(i)] = kDigits[value & 0xF];
    return hex;
}

// "." NAME suffix, or the short form when that would not fit in a file name together with
// `reserve` more bytes.
std::u16string HiddenName(const std::u16string& name, std::u16string_view suffix,
                          size_t reserve, std::u16string_view shortTail) {
    std::u16string hidden(1, u'.');
    hidden.append(name).append(suffix);
    if (Utf8Length(hidden) + reserve <= kNameMax) return hidden;
    hidden.assign(1, u'.');
    // The suffix's own dot is skipped because the line above has already written one.
    return hidden.append(suffix.substr(1)).append(shortTail);
}

}  // namespace

std::u16string FolderOf(const std::u16string& path) { return SplitPath(path).folder; }

std::u16string FileNameOf(const std::u16string& path) {
    return path.substr(SplitPath(path).folder.size());
}

std::u16string RestoredName(const std::u16string& path) {
    static constexpr std::u16string_view ext(kScrambledExtension);
    if (path.size() < ext.size()) return path;
    for (size_t i = 0; i < ext.size(); ++i) {
        char16_t c = path[path.size() - ext.size() + i];
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
        if (c != ext[i]) return path;
    }
    return path.substr(0, path.size() - ext.size());
}

std::u16string RecordPath(const std::u16string& plainPath) {
    const std::u16string name = FileNameOf(plainPath);
    std::string utf8;
    Utf16ToUtf8(name, utf8);
    const uint64_t hash = UnitChecksum(reinterpret_cast<const uint8_t*>(utf8.data()), utf8.size());
    // Counting the temporary suffix here makes the record and its RecordTempPath switch form
    // together: a name keeps its place up to 234 bytes (1 + 234 + 16 + 4 = 255).
    const size_t reserve = std::u16string_view(kTempSuffix).size();
    return FolderOf(plainPath) + HiddenName(name, kRecordSuffix, reserve, u"-" + Hex16(hash));
}

std::u16string RecordTempPath(const std::u16string& plainPath) {
    return RecordPath(plainPath) + kTempSuffix;
}

std::u16string TempOutputPrefix(const std::u16string& outputPath) {
    return FolderOf(outputPath) +
           HiddenName(FileNameOf(outputPath), kOutputSuffix, kUniqueLength, u"");
}

}  // namespace varnok
