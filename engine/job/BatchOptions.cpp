#include "job/BatchOptions.h"

#include <algorithm>

#include "job/Naming.h"

namespace varnok {

EncDecOption BuildBatchOption(const BatchChoices& choices) {
    EncDecOption option;
    option.password = choices.password;
    option.scrambleMethod = kMethod3;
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
    if (work.method != kMethod3 || work.outputPath.empty()) return std::nullopt;
    if (work.outputPath == currentPath) return std::nullopt;
    return work.outputPath;
}

int32_t JobKindForFiles(const std::vector<std::u16string>& names) {
    const std::u16string extension = kScrambledExtension;
    const auto scrambled = [&](const std::u16string& name) {
        if (name.size() < extension.size()) return false;
        return std::equal(extension.begin(), extension.end(), name.end() - extension.size(),
                          [](char16_t a, char16_t b) {
                              const auto lower = [](char16_t c) {
                                  return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c;
                              };
                              return lower(a) == lower(b);
                          });
    };
    const bool allScrambled = !names.empty() && std::all_of(names.begin(), names.end(), scrambled);
    return allScrambled ? kRestore : kScramble;
}

}  // namespace varnok
