// What "cmake --install" puts where: exactly the expected files, all below the prefix (also with
// DESTDIR), programs executable, icons at their sizes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "Installed.h"
#include "Process.h"
#include "TestFiles.h"

namespace varnok::test {
namespace {

// Used both for the expected icon paths and for the pixel check, so a new size extends both tests.
const int kIconSizes[] = {16, 32, 48, 128, 256};

// The one list the install tests compare with. It has 17 fixed files and 5 scalable-independent
// type icons, 22 in all; the desktop program adds 5 icons and 5 other files, making 32.
std::vector<std::string> ExpectedTree() {
    std::vector<std::string> files = {
        "bin/varnok-cli",
        "bin/varnok-user-actions",
        "libexec/varnok/varnok-uri",
        "share/doc/varnok/changelog.gz",
        "share/doc/varnok/copyright",
        "share/file-manager/actions/varnok-restore.desktop",
        "share/file-manager/actions/varnok-scramble.desktop",
        "share/icons/hicolor/scalable/mimetypes/application-x-varnok-scrambled.svg",
        "share/kio/servicemenus/varnok-restore.desktop",
        "share/kio/servicemenus/varnok-scramble.desktop",
        "share/man/man1/varnok-cli.1.gz",
        "share/man/man1/varnok-user-actions.1.gz",
        "share/mime/packages/varnok.xml",
        "share/nautilus-python/extensions/varnok_nautilus.py",
        "share/nemo/actions/varnok-restore.nemo_action",
        "share/nemo/actions/varnok-scramble.nemo_action",
        "share/thunarx-python/extensions/varnok_thunar.py",
    };
    for (const int size : kIconSizes) {
        const std::string folder =
            "share/icons/hicolor/" + std::to_string(size) + "x" + std::to_string(size);
        files.push_back(folder + "/mimetypes/application-x-varnok-scrambled.png");
        if (HasWindow()) files.push_back(folder + "/apps/varnok.png");
    }
    if (HasWindow()) {
        files.push_back("bin/varnok");
        files.push_back(std::string("share/applications/") + VARNOK_DESKTOP_ID + ".desktop");
        files.push_back(std::string("share/metainfo/") + VARNOK_APP_ID + ".metainfo.xml");
        files.push_back("share/man/man1/varnok.1.gz");
        files.push_back("share/icons/hicolor/scalable/apps/varnok.svg");
    }
    // ListTree sorts the same way, which lets the tests compare the two vectors directly.
    std::sort(files.begin(), files.end());
    return files;
}

// Installs the existing build tree again under another prefix. An empty destdir sets no DESTDIR at
// all, so the files go straight to the prefix.
ProcessRun Install(const std::string& prefix, const std::string& destdir) {
    ProcessOptions options;
    if (!destdir.empty()) options.env["DESTDIR"] = destdir;
    return RunProcess({"cmake", "--install", BuildDir(), "--prefix", prefix}, options);
}

// Comparing whole lists makes an unexpected extra file fail just as a missing one does.
TEST(InstalledTree, HoldsExactlyTheExpectedFiles) {
    EXPECT_EQ(ListTree(InstalledPrefix()), ExpectedTree());
}

TEST(InstalledTree, ProgramsAreExecutableAndEverythingElseIsNot) {
    for (const std::string& file : ListTree(InstalledPrefix())) {
        struct stat st;
        ASSERT_EQ(stat((InstalledPrefix() + "/" + file).c_str(), &st), 0) << file;
        const bool program = file.rfind("bin/", 0) == 0 || file.rfind("libexec/", 0) == 0;
        // st_mode also carries the file type, which the mask removes. The match is exact, so a
        // group-writable 0664 file fails too.
        EXPECT_EQ(st.st_mode & 0777, program ? 0755u : 0644u) << file;
    }
}

TEST(InstalledTree, DestdirInstallStaysBelowDestdirAndPrefix) {
    TempDir destdir;
    const ProcessRun run = Install("/opt/varnok-test", destdir.path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::vector<std::string> expected;
    // ListTree gives relative paths, hence no leading slash. Adding the same text to every entry
    // keeps the list sorted.
    for (const std::string& file : ExpectedTree()) expected.push_back("opt/varnok-test/" + file);
    EXPECT_EQ(ListTree(destdir.path()), expected);
    // The files name the prefix, never the staging folder.
    const std::string nemo =
        ReadText(destdir / "opt/varnok-test/share/nemo/actions/varnok-scramble.nemo_action");
    // The prefix was given only to this install command, so finding it here shows that the file's
    // text follows the install-time prefix.
    EXPECT_NE(nemo.find("Exec='/opt/varnok-test/libexec/varnok/varnok-uri' /encrypt %U\n"),
              std::string::npos);
    EXPECT_EQ(nemo.find(destdir.path()), std::string::npos);
    const std::string action =
        ReadText(destdir / "opt/varnok-test/share/file-manager/actions/varnok-restore.desktop");
    EXPECT_NE(action.find("\nTryExec=/opt/varnok-test/bin/varnok\n"), std::string::npos) << action;
    EXPECT_EQ(action.find(destdir.path()), std::string::npos);
}

// Checks the paths cmake reports as well as the resulting tree, because a file written outside the
// prefix would not show up in a listing of the prefix.
TEST(InstalledTree, EveryInstalledPathIsBelowThePrefix) {
    TempDir prefix;
    const ProcessRun run = Install(prefix.path(), "");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // cmake --install names each file it writes ("-- Installing: PATH").
    size_t installed = 0;
    for (size_t start = 0; start < run.out.size();) {
        const size_t end = run.out.find('\n', start);
        const std::string line = run.out.substr(start, end - start);
        // The first ": " ends cmake's label. In "-- Installing: /p/bin/x" it is at 13, so the path
        // starts at 15.
        const size_t colon = line.find(": ");
        if ((line.rfind("-- Installing: ", 0) == 0 || line.rfind("-- Up-to-date: ", 0) == 0) &&
            colon != std::string::npos) {
            // rfind may look no further than colon + 2, so it returns that position only when the
            // path begins with the prefix there.
            EXPECT_EQ(line.rfind(prefix.path() + "/", colon + 2), colon + 2) << line;
            ++installed;
        }
        if (end == std::string::npos) break;
        start = end + 1;
    }
    // Guards against a loop that matched no lines and so checked nothing.
    EXPECT_EQ(installed, ExpectedTree().size()) << run.out;
    EXPECT_EQ(ListTree(prefix.path()), ExpectedTree());
}

TEST(InstalledTree, NemoActionsCallTheInstalledHelper) {
    for (const char* name : {"varnok-scramble", "varnok-restore"}) {
        const std::string text =
            ReadText(InstalledPrefix() + "/share/nemo/actions/" + name + ".nemo_action");
        const std::string helper = InstalledPrefix() + "/libexec/varnok/varnok-uri";
        // The leading newline keeps the search from matching the tail of a TryExec= line, and the
        // closing quote makes sure the helper's path ends there.
        EXPECT_NE(text.find("\nExec='" + helper + "' "), std::string::npos) << name;
        EXPECT_EQ(access(helper.c_str(), X_OK), 0);
    }
}

bool EndsWith(const std::string& text, const std::string& end) {
    // The size test must come first, since the subtraction would wrap around for a text shorter
    // than the ending.
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Every program a desktop entry or file-manager action names. TryExec is always the installed
// program's absolute path: caja-actions tests it as a file and hides the action for a bare name.
// Exec may start with a bare name, as every reader looks it up on PATH, or an absolute path.
TEST(InstalledTree, TryExecNamesTheInstalledProgramAndExecIsBareOrAbsolute) {
    size_t tryExecs = 0, execs = 0;
    for (const std::string& file : ListTree(InstalledPrefix())) {
        if (!EndsWith(file, ".desktop") && !EndsWith(file, ".nemo_action")) continue;
        const std::string text = ReadText(InstalledPrefix() + "/" + file);
        for (size_t start = 0; start < text.size();) {
            // A last line without a newline gives npos, which min turns into the text's size;
            // start then passes the end and the loop stops.
            const size_t end = std::min(text.find('\n', start), text.size());
            const std::string line = text.substr(start, end - start);
            start = end + 1;
            if (line.rfind("TryExec=", 0) == 0) {
                EXPECT_EQ(line, "TryExec=" + InstalledPrefix() + "/bin/varnok") << file;
                // Without the desktop program the file managers hide what names it.
                if (HasWindow()) {
                    EXPECT_EQ(access(line.substr(8).c_str(), X_OK), 0) << file;
                }
                ++tryExecs;
            } else if (line.rfind("Exec=", 0) == 0) {
                // Skips the 5 characters of "Exec=" and stops at the first space: "Exec=varnok
                // /encrypt" has it at 11, leaving 6 characters, "varnok". A quoted path containing
                // spaces is cut short, but only its opening "'/" is tested.
                const std::string program = line.substr(5, line.find(' ') - 5);
                EXPECT_TRUE(program == "varnok" || program.rfind("'/", 0) == 0)
                    << file << ": " << line;
                ++execs;
            }
        }
    }
    // The desktop entry and the two file-manager actions; Exec in every entry and action.
    EXPECT_EQ(tryExecs, HasWindow() ? 3u : 2u);
    // Two service menus, two file-manager actions and two Nemo actions make six; the desktop entry
    // is the seventh.
    EXPECT_EQ(execs, HasWindow() ? 7u : 6u);
}

// Width and height from a PNG's header chunk.
std::pair<uint32_t, uint32_t> PngSize(const std::string& path) {
    const std::string data = ReadText(path);
    // The 8-byte signature, chunk length and chunk type fill bytes 0 to 15; width and height
    // follow, 4 bytes each, up to byte 23. The {0, 0} result matches no icon size, so a file that
    // is not a PNG fails the test.
    if (data.size() < 24 || data.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return {0, 0};
    auto be32 = [&](size_t at) {
        // The uint8_t cast stops bytes above 0x7f from being sign-extended where char is signed.
        // Bytes 00 00 01 00 give 1 << 8, which is 256.
        return (uint32_t(uint8_t(data[at])) << 24) | (uint32_t(uint8_t(data[at + 1])) << 16) |
               (uint32_t(uint8_t(data[at + 2])) << 8) | uint32_t(uint8_t(data[at + 3]));
    };
    return {be32(16), be32(20)};
}

TEST(InstalledTree, IconsHaveTheSizesOfTheirFolders) {
    for (const int size : kIconSizes) {
        const std::string folder = InstalledPrefix() + "/share/icons/hicolor/" +
                                   std::to_string(size) + "x" + std::to_string(size);
        std::vector<std::string> icons = {folder + "/mimetypes/application-x-varnok-scrambled.png"};
        if (HasWindow()) icons.push_back(folder + "/apps/varnok.png");
        for (const std::string& icon : icons) {
            // Width and height must both equal the folder's size, so an icon that is not square
            // fails as well.
            EXPECT_EQ(PngSize(icon), std::make_pair(uint32_t(size), uint32_t(size))) << icon;
        }
    }
}

}  // namespace
}  // namespace varnok::test
