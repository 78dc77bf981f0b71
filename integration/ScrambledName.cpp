/*
 * Compares the last four bytes of a path's file name with the suffix, ignoring letter case.
 */
#include "ScrambledName.h"

#include <cctype>
#include <string_view>

namespace varnok::integration {

bool IsScrambledName(const std::string& path) {
    constexpr std::string_view kSuffix = ".vnv";
    // Without a '/', rfind gives npos, and npos + 1 wraps to 0, keeping the whole string.
    const std::string_view name = std::string_view(path).substr(path.rfind('/') + 1);
    if (name.size() < kSuffix.size()) return false;
    const std::string_view end = name.substr(name.size() - kSuffix.size());
    for (size_t i = 0; i < kSuffix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(end[i])) != kSuffix[i]) return false;
    }
    return true;
}

}  // namespace varnok::integration
