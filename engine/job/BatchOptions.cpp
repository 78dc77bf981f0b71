/*
 * Turns a user's choices into an option record, and a finished job's result into the path the file
 * now has. JobKindForFiles picks a starting job by testing names with HasScrambledExtension, whose
 * two overloads share one template so that UTF-16 and narrow names follow the same rule.
 */
#include "job/BatchOptions.h"

#include <algorithm>

#include "job/Naming.h"
#include "work/JobRecords.h"

namespace varnok {

EncDecOption BuildBatchOption(const BatchChoices& choices) {
    EncDecOption option;
    option.password = choices.password;
    option.scrambleMethod = NewFileMethod();
    option.kind = choices.kind;
    option.findPieces = choices.kind != kScramble ? 1 : 0;
    if (choices.kind == kCheck) {
        option.overwrite = 0;
        option.sameFolder = 1;
    } else {
        option.overwrite = choices.overwrite ? 1 : 0;
        option.sameFolder = choices.sameFolder ? 1 : 0;
    }
    option.outputFolder = choices.outputFolder;
    return option;
}

std::optional<std::u16string> PathAfterJob(int result, int32_t jobKind, const EncDecOption& option,
                                           const EncDecWork& work,
                                           const std::u16string& currentPath) {
    if (result != 1 || jobKind == kCheck || !option.overwrite) return std::nullopt;
    // An empty outputPath must not pass for a new name, or the caller would lose track of the
    // file.
    if (!RowOf(work.method).restoreRenames || work.outputPath.empty()) return std::nullopt;
    if (work.outputPath == currentPath) return std::nullopt;
    return work.outputPath;
}

namespace {

template <typename Char>
bool EndsInScrambledExtension(std::basic_string_view<Char> name) {
    const std::u16string_view extension = kScrambledExtension;
    // Keeps the subtraction from name.end() below from reaching before the start of a short name.
    if (name.size() < extension.size()) return false;
    // Folds only A to Z, so "a.VNV" matches; a UTF-8 byte above 0x7F, widened from a signed or
    // unsigned char, stays outside that range.
    const auto lower = [](char32_t c) { return c >= U'A' && c <= U'Z' ? c - U'A' + U'a' : c; };
    return std::equal(extension.begin(), extension.end(), name.end() - extension.size(),
                      [&](char16_t want, Char have) {
                          return lower(want) == lower(static_cast<char32_t>(have));
                      });
}

}  // namespace

bool HasScrambledExtension(std::u16string_view name) { return EndsInScrambledExtension(name); }

bool HasScrambledExtension(std::string_view name) { return EndsInScrambledExtension(name); }

int32_t JobKindForFiles(const std::vector<std::u16string>& names) {
    // all_of is true for an empty list, so without the first test a batch of no files would start
    // as a restore.
    const bool allScrambled =
        !names.empty() && std::all_of(names.begin(), names.end(), [](const std::u16string& name) {
            return HasScrambledExtension(name);
        });
    return allScrambled ? kRestore : kScramble;
}

}  // namespace varnok
