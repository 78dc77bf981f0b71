#include "job/BatchOptions.h"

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

}  // namespace varnok
