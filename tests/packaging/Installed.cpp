/*
 * Supplies the tests with the build-time paths and with small file helpers that throw when a file
 * cannot be opened or written. WriteRecordingVarnok and RecordedCalls are a pair: the script
 * appends NUL-terminated fields to a file, and the parser splits that file back into argument
 * vectors. Both must agree on the word that opens each call, so a change to one needs the same
 * change to the other.
 */
#include "Installed.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace varnok::test {

std::string InstalledPrefix() { return VARNOK_TEST_PREFIX; }
std::string BuildDir() { return VARNOK_BUILD_DIR; }
std::string SourceDir() { return VARNOK_SOURCE_DIR; }
bool HasWindow() { return VARNOK_HAS_WINDOW != 0; }

std::string InstalledDesktopEntry() {
    return InstalledPrefix() + "/share/applications/" + VARNOK_DESKTOP_ID + ".desktop";
}

std::vector<std::string> ListTree(const std::string& root) {
    namespace fs = std::filesystem;
    std::vector<std::string> paths;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
        // is_directory() follows links, so the second test keeps a link to a folder in the list.
        if (entry.is_directory() && !entry.is_symlink()) continue;
        paths.push_back(fs::relative(entry.path(), root).string());
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteText(const std::string& path, const std::string& text, unsigned mode) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    {
        // The inner block closes the stream before the mode is set and before a caller can run the
        // file.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out) throw std::runtime_error("cannot write " + path);
    }
    // An explicit chmod gives the exact mode, whatever the umask took away at creation.
    chmod(path.c_str(), mode);
}

void WriteRecordingVarnok(const std::string& path) {
    // The shell's printf reuses its format for each argument, so "varnok /encrypt a" is recorded
    // as call, /encrypt, a, each ended by a NUL. Newlines in names therefore need no escaping.
    WriteText(path,
              "#!/bin/sh\n"
              "# One write per call, so calls running at once do not mix.\n"
              "printf '%s\\0' call \"$@\" >> \"$VARNOK_TEST_RECORD\"\n",
              0755);
}

std::vector<std::vector<std::string>> RecordedCalls(const std::string& recordFile) {
    std::vector<std::vector<std::string>> calls;
    // The script creates the file on its first run, so no file means no calls yet.
    if (!std::filesystem::exists(recordFile)) return calls;
    const std::string text = ReadText(recordFile);
    size_t start = 0;
    while (start < text.size()) {
        const size_t nul = text.find('\0', start);
        if (nul == std::string::npos) break;
        const std::string field = text.substr(start, nul - start);
        if (field == "call") {
            calls.emplace_back();
        } else if (!calls.empty()) {
            calls.back().push_back(field);
        }
        start = nul + 1;
    }
    return calls;
}

}  // namespace varnok::test
