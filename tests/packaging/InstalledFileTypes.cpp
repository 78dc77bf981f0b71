/*
 * Builds a private MIME database from the installed package file and asks the gio tool for types
 * against it. The constructor must copy the package before update-mime-database runs, and TypeOf
 * then reuses the environment prepared there.
 */
#include "InstalledFileTypes.h"

#include <filesystem>

#include "Installed.h"

namespace varnok::test {

namespace fs = std::filesystem;

InstalledFileTypes::InstalledFileTypes() {
    fs::create_directories(share_ / "mime/packages");
    fs::copy_file(InstalledPrefix() + "/share/mime/packages/varnok.xml",
                  share_ / "mime/packages/varnok.xml");
    ready_ = RunProcess({"update-mime-database", share_ / "mime"}).exitCode == 0;
    // The private folder comes first, ahead of the system's types in /usr/share.
    gioEnv_.env["XDG_DATA_DIRS"] = share_.path() + ":/usr/share";
}

std::string InstalledFileTypes::TypeOf(const std::string& path) const {
    const ProcessRun info =
        RunProcess({"gio", "info", "--attributes=standard::content-type", path}, gioEnv_);
    const std::string key = "standard::content-type: ";
    const size_t at = info.out.find(key);
    if (at == std::string::npos) return "";
    const size_t begin = at + key.size();
    // Without a final newline the length is still huge, so substr takes the rest.
    return info.out.substr(begin, info.out.find('\n', begin) - begin);
}

}  // namespace varnok::test
