/*
 * Creates a menu test's selection on disk, with a trailing slash choosing between folder and file,
 * and hands back the paths to query.
 */
#include "MenuSelection.h"

#include <filesystem>

#include "Installed.h"

namespace varnok::test {

std::vector<std::string> MakeSelection(const TempDir& folder,
                                       const std::vector<const char*>& names) {
    std::vector<std::string> paths;
    // Copied into a std::string for back(), which needs a non-empty name.
    for (const std::string name : names) {
        if (name.back() == '/') {
            std::filesystem::create_directories(folder / name);
            paths.push_back(folder / name.substr(0, name.size() - 1));
        } else {
            WriteText(folder / name, "x");
            paths.push_back(folder / name);
        }
    }
    return paths;
}

}  // namespace varnok::test
