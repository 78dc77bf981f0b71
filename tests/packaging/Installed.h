// The tree that "cmake --install" made for the tests (the CTest fixture installed_tree), and
// small helpers around installed files.
#pragma once

#include <string>
#include <vector>

namespace varnok::test {

// The prefix of the fixture's install, the build tree and the source tree.
std::string InstalledPrefix();
std::string BuildDir();
std::string SourceDir();

// Whether the desktop program was built (it is installed with its desktop entry, metainfo and
// manual page).
bool HasWindow();

// The installed desktop entry of the desktop program (when it was built).
std::string InstalledDesktopEntry();

// Every file and symbolic link below `root`, as sorted paths relative to it.
std::vector<std::string> ListTree(const std::string& root);

std::string ReadText(const std::string& path);
void WriteText(const std::string& path, const std::string& text, unsigned mode = 0644);

// A stand-in for varnok, written to `path`: it appends each call's arguments to the file named
// by the environment variable VARNOK_TEST_RECORD, so a test sees exactly the argument vector a
// file manager's command line produced.
void WriteRecordingVarnok(const std::string& path);
// The calls recorded there, each as its arguments (without the program name).
std::vector<std::vector<std::string>> RecordedCalls(const std::string& recordFile);

}  // namespace varnok::test
