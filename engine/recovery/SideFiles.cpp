/*
 * Builds and recognises the names of the hidden files kept beside a job's file, by string work
 * alone: nothing here touches the disk. Each name is measured in UTF-8 bytes together with
 * whatever is still to be appended, and falls back to a short form without the file's name when
 * the total would pass the limit. The same plain name gives the same record name every time, which
 * is how a later run finds the record again.
 */
#include "recovery/SideFiles.h"

#include "format/FileNames.h"
#include "format/UnitChecksums.h"
#include "platform/Folder.h"
#include "platform/Text.h"

namespace varnok {

namespace {

// The longest file name the system takes, in bytes.
constexpr size_t kNameMax = 255;

constexpr char16_t kOutputSuffix[] = u".varnok-";
using platform::kUniqueLength;

size_t Utf8Length(const std::u16string& text) {
    std::string utf8;
    Utf16ToUtf8(text, utf8);
    return utf8.size();
}

// Fixed width, leading zeros kept: 0x1F gives 000000000000001F.
std::u16string Hex16(uint64_t value) {
    static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
    std::u16string hex(16, u'0');
    for (int i = 15; i >= 0; --i, value >>= 4) hex[static_cast<size_t>(i)] = kDigits[value & 0xF];
    return hex;
}

uint64_t NameChecksum(const std::u16string& name) {
    std::string utf8;
    Utf16ToUtf8(name, utf8);
    return UnitChecksum(reinterpret_cast<const uint8_t*>(utf8.data()), utf8.size());
}

// "." NAME suffix, or the short form when that would not fit in a file name together with
// `reserve` more bytes.
std::u16string HiddenName(const std::u16string& name, std::u16string_view suffix, size_t reserve,
                          std::u16string_view shortTail) {
    // With the record suffix (16 bytes) and 4 reserved, a name of up to 234 bytes stays whole; one
    // of 235 gives 256 and takes the short form.
    std::u16string hidden(1, u'.');
    hidden.append(name).append(suffix);
    if (Utf8Length(hidden) + reserve <= kNameMax) return hidden;
    hidden.assign(1, u'.');
    return hidden.append(suffix.substr(1)).append(shortTail);
}

}  // namespace

bool CarriesRecordSuffix(std::u16string_view name) {
    return name.find(std::u16string_view(kRecordSuffix).substr(1)) != std::u16string_view::npos;
}

std::u16string RecordName(const std::u16string& plainName) {
    std::u16string shortTail(1, u'-');
    shortTail.append(Hex16(NameChecksum(plainName)));
    // The reserve is for ".new", so the name TempNameOf makes from this one fits too.
    return HiddenName(plainName, kRecordSuffix, std::u16string_view(kTempSuffix).size(), shortTail);
}

std::u16string RecordPath(const std::u16string& plainPath) {
    return FolderOf(plainPath) + RecordName(FileNameOf(plainPath));
}

std::u16string TempNameOf(const std::u16string& recordName) { return recordName + kTempSuffix; }

std::u16string RecordTempPath(const std::u16string& plainPath) {
    return TempNameOf(RecordPath(plainPath));
}

std::u16string OwnRecordPrefix(const std::u16string& plainName) {
    // Room for the random characters and ".new" behind the usual name, or the short form.
    std::u16string prefix = RecordName(plainName) + u"-";
    const size_t reserve = kUniqueLength + std::u16string_view(kTempSuffix).size();
    // The longer reserve can force the short form here though RecordName kept the whole name. If
    // RecordName was already short, both returns give the same prefix.
    if (Utf8Length(prefix) + reserve <= kNameMax) return prefix;
    std::u16string shortPrefix(1, u'.');
    shortPrefix.append(kRecordSuffix + 1).append(1, u'-');
    return shortPrefix.append(Hex16(NameChecksum(plainName))).append(1, u'-');
}

bool IsOwnRecordName(const std::u16string& name, const std::u16string& prefix, bool temp) {
    const std::u16string_view tail = temp ? std::u16string_view(kTempSuffix) : u"";
    // The length must be compared first: substr throws when its start lies past the end.
    if (name.size() != prefix.size() + kUniqueLength + tail.size() ||
        name.compare(0, prefix.size(), prefix) != 0 ||
        std::u16string_view(name).substr(prefix.size() + kUniqueLength) != tail) {
        return false;
    }
    const std::u16string_view letters =
        std::u16string_view(name).substr(prefix.size(), kUniqueLength);
    return letters.find_first_not_of(platform::kUniqueLetters) == std::u16string_view::npos;
}

std::u16string TempOutputPrefix(const std::u16string& outputName) {
    // The short form needs no checksum, as the random characters tell outputs apart.
    return HiddenName(outputName, kOutputSuffix, kUniqueLength, u"");
}

}  // namespace varnok
