// The installed files through the tools Debian itself uses to check them.
#include <glib.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Installed.h"
#include "Process.h"
#include "TestFiles.h"

namespace varnok::test {
namespace {

// Splits at each newline without adding an empty line for a final one: "a\nb\n" gives "a" and "b",
// while "a\n\nb" keeps the empty line between them. Empty text gives no lines, so a silent tool
// compares equal to an empty list.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    for (size_t start = 0; start < text.size();) {
        const size_t end = text.find('\n', start);
        // For a last line without a newline, end is npos and the count is far too large, which
        // substr cuts to the rest of the text.
        lines.push_back(text.substr(start, end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return lines;
}

// The metainfo is taken from the build folder, not from the installed tree as the other packaging
// files here are.
std::string GeneratedMetainfo() {
    return BuildDir() + "/packaging/" + VARNOK_APP_ID + ".metainfo.xml";
}

TEST(Validators, DesktopEntryPassesDesktopFileValidate) {
    if (!HasWindow()) GTEST_SKIP() << "the desktop program is not built";
    const ProcessRun run = RunProcess({"desktop-file-validate", InstalledDesktopEntry()});
    EXPECT_EQ(run.exitCode, 0);
    // The tool can exit with 0 and still print warnings or hints, so its output must be empty as
    // well.
    EXPECT_EQ(run.out + run.err, "");
}

// Dolphin's service menus (Type=Service) and the freedesktop file-manager actions (Type=Action)
// extend the desktop-entry format with keys of their own, which desktop-file-validate reports by
// design. Every other message, about syntax, escapes, groups, Exec or names, fails the test.
TEST(Validators, ActionFilesPassDesktopFileValidateApartFromTheirOwnKeys) {
    // The messages are listed without the path the tool puts before them, and in the order it
    // prints them.
    struct Case {
        const char* file;
        std::vector<std::string> expected;
    };
    const std::string service =
        "but the type is \"Service\" while this key is only valid for type \"Application\"";
    const std::string extension = "but keys extending the format should start with \"X-\"";
    const Case cases[] = {
        {"share/kio/servicemenus/varnok-scramble.desktop",
         {"error: file contains key \"ExcludeServiceTypes\" in group \"Desktop Entry\", " +
              extension,
          "error: key \"MimeType\" is present in group \"Desktop Entry\", " + service,
          "error: key \"Actions\" is present in group \"Desktop Entry\", " + service}},
        {"share/kio/servicemenus/varnok-restore.desktop",
         {"error: key \"MimeType\" is present in group \"Desktop Entry\", " + service,
          "error: key \"Actions\" is present in group \"Desktop Entry\", " + service}},
        {"share/file-manager/actions/varnok-scramble.desktop",
         {"error: value \"Action\" for key \"Type\" in group \"Desktop Entry\" is not a registered "
          "type value "
          "(\"Application\", \"Link\" and \"Directory\")",
          "error: file contains key \"Tooltip\" in group \"Desktop Entry\", " + extension,
          "error: file contains key \"Profiles\" in group \"Desktop Entry\", " + extension}},
        {"share/file-manager/actions/varnok-restore.desktop",
         {"error: value \"Action\" for key \"Type\" in group \"Desktop Entry\" is not a registered "
          "type value "
          "(\"Application\", \"Link\" and \"Directory\")",
          "error: file contains key \"Tooltip\" in group \"Desktop Entry\", " + extension,
          "error: file contains key \"Profiles\" in group \"Desktop Entry\", " + extension}},
    };
    for (const Case& c : cases) {
        const std::string path = InstalledPrefix() + "/" + c.file;
        const ProcessRun run = RunProcess({"desktop-file-validate", path});
        std::vector<std::string> expected;
        for (const std::string& message : c.expected) expected.push_back(path + ": " + message);
        // Whole lists are compared, so a missing message, an additional one or another order
        // fails. The exit code is left out, as the expected errors would make it a failure anyway.
        EXPECT_EQ(Lines(run.out + run.err), expected) << c.file;
    }
}

// Nemo's actions are key files of their own kind ([Nemo Action]); they are read with GLib's
// key-file parser, as Nemo reads them, and must hold the keys Nemo requires.
TEST(Validators, NemoActionsAreCompleteKeyFiles) {
    for (const char* name : {"varnok-scramble", "varnok-restore"}) {
        const std::string path = InstalledPrefix() + "/share/nemo/actions/" + name + ".nemo_action";
        GKeyFile* file = g_key_file_new();
        GError* error = nullptr;
        // Stops the test here, since every check below reads the loaded file. On failure GLib
        // fills error, whose text is then shown.
        ASSERT_TRUE(g_key_file_load_from_file(file, path.c_str(), G_KEY_FILE_NONE, &error))
            << path << ": " << (error != nullptr ? error->message : "");
        gsize groups = 0;
        // Only the number of groups is wanted, so the array of names, which the caller owns, is
        // freed at once.
        g_strfreev(g_key_file_get_groups(file, &groups));
        EXPECT_EQ(groups, 1u) << name;
        for (const char* key : {"Name", "Exec", "Selection", "Quote", "Icon-Name"}) {
            // The lookup also fails when the group itself is absent. With the count of one above,
            // this proves that the single group is "Nemo Action".
            EXPECT_TRUE(g_key_file_has_key(file, "Nemo Action", key, nullptr))
                << name << " " << key;
        }
        // One of the two keys is enough to say which files the action is for.
        EXPECT_TRUE(g_key_file_has_key(file, "Nemo Action", "Extensions", nullptr) ||
                    g_key_file_has_key(file, "Nemo Action", "Mimetypes", nullptr))
            << name;
        g_key_file_free(file);
    }
}

TEST(Validators, MetainfoPassesAppstreamcli) {
    // With --no-net the result doesn't depend on a network connection or on the state of linked
    // pages.
    const ProcessRun run =
        RunProcess({"appstreamcli", "validate", "--no-net", "--explain", GeneratedMetainfo()});
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
}

TEST(Validators, MimeDatabaseRecognisesVnvNames) {
    // The database is built in a copy, so the installed tree keeps only what was installed.
    TempDir share;
    std::filesystem::create_directories(share / "mime/packages");
    std::filesystem::copy_file(InstalledPrefix() + "/share/mime/packages/varnok.xml",
                               share / "mime/packages/varnok.xml");
    ProcessOptions inShare;
    // Both variables are set for the database tool and for gio, so types known to the machine or
    // the user can't decide the result. The home folder named here is never created.
    inShare.env["XDG_DATA_DIRS"] = share.path();
    inShare.env["XDG_DATA_HOME"] = share / "nothing";
    const ProcessRun update = RunProcess({"update-mime-database", share / "mime"}, inShare);
    ASSERT_EQ(update.exitCode, 0) << update.err;
    // Messages are checked apart from the exit code, so that a mere warning about the package file
    // fails too.
    EXPECT_EQ(update.err, "");

    TempDir files;
    struct Case {
        const char* name;
        bool scrambled;
    };
    // The ending counts in any mix of cases, but only at the end of the name and only with its
    // dot: "movie.vnv.mkv" and a bare "vnv" must not match.
    const Case cases[] = {{"movie.mkv.vnv", true},
                          {"MOVIE.MKV.VNV", true},
                          {"a b.Vnv", true},
                          {"movie.vnv.mkv", false},
                          {"vnv", false}};
    for (const Case& c : cases) {
        // The length is given because the text starts with a zero byte, at which a plain C string
        // would end: 4 control bytes and 9 characters make 13.
        WriteText(files / c.name, std::string("\x00\x01\x02\x03 not text", 13));
        const ProcessRun info = RunProcess(
            {"gio", "info", "--attributes=standard::content-type", files / c.name}, inShare);
        ASSERT_EQ(info.exitCode, 0) << info.err;
        // The newline is part of the search, so a longer type that merely starts with this name
        // doesn't count.
        const bool scrambled =
            info.out.find("standard::content-type: application/x-varnok-scrambled\n") !=
            std::string::npos;
        EXPECT_EQ(scrambled, c.scrambled) << c.name << "\n" << info.out;
    }
}

TEST(Validators, ManPagesRenderWithoutWarnings) {
    std::vector<std::string> pages = {"varnok-cli.1", "varnok-user-actions.1"};
    if (HasWindow()) pages.push_back("varnok.1");
    TempDir dir;
    for (const std::string& page : pages) {
        const ProcessRun unpacked =
            RunProcess({"gzip", "-dc", InstalledPrefix() + "/share/man/man1/" + page + ".gz"});
        ASSERT_EQ(unpacked.exitCode, 0) << page;
        WriteText(dir / page, unpacked.out);
        // As man-db renders them: UTF-8 source for a UTF-8 terminal, every warning on.
        const ProcessRun groff =
            RunProcess({"groff", "-ww", "-K", "utf8", "-Tutf8", "-man", "-z", dir / page});
        EXPECT_EQ(groff.exitCode, 0) << page;
        EXPECT_EQ(groff.err, "") << page;
        // No '@' may appear anywhere in a page, so even one meant as ordinary text would fail
        // here.
        EXPECT_EQ(unpacked.out.find('@'), std::string::npos)
            << page << ": an unreplaced placeholder";
    }
}

// varnok-cli(1) names every command, option and result text that the README gives.
TEST(Validators, CliManPageCoversTheReadme) {
    const std::string readme = ReadText(SourceDir() + "/README.md");
    const ProcessRun page =
        RunProcess({"gzip", "-dc", InstalledPrefix() + "/share/man/man1/varnok-cli.1.gz"});
    ASSERT_EQ(page.exitCode, 0);
    // The page writes every '-' as "\-".
    std::string text;
    // Turns "\-\-output\-dir" back into "--output-dir", without which no option from the README
    // would be found. Other escapes stay as they are.
    for (size_t i = 0; i < page.out.size(); ++i) {
        if (page.out.compare(i, 2, "\\-") == 0) {
            text += '-';
            ++i;
        } else {
            text += page.out[i];
        }
    }
    size_t checked = 0;
    // The sections about varnok-cli: from "## varnok-cli" up to "## Safety of your files".
    const size_t from = readme.find("\n## varnok-cli\n");
    const size_t to = readme.find("\n## Safety of your files\n");
    ASSERT_NE(from, std::string::npos);
    ASSERT_NE(to, std::string::npos);
    // The second heading must come after the first, or the length wraps round and the rest of the
    // README is taken.
    for (const std::string& line : Lines(readme.substr(from, to - from))) {
        // Table rows of the usage, result-text and layout sections: | `name` | meaning |
        if (line.rfind("| `", 0) != 0) continue;
        // Keeps the first cell only, without its bars: "| `a` | b |" has its second bar at 6, so 5
        // characters from position 1 give " `a` ".
        const std::string cell = line.substr(1, line.find('|', 1) - 1);
        // A cell may hold several names: "`-h`, `--help`" gives two items, as each search starts
        // after the closing backtick of the one before.
        for (size_t open = cell.find('`'); open != std::string::npos; open = cell.find('`', open)) {
            const size_t close = cell.find('`', open + 1);
            std::string item = cell.substr(open + 1, close - open - 1);
            open = close + 1;
            // Only options lose what follows the first space; any other item must stand in the
            // page word for word, spaces included.
            if (item.rfind("--", 0) == 0)
                item = item.substr(0, item.find(' '));  // "--output-dir DIR"
            EXPECT_NE(text.find(item), std::string::npos) << item;
            ++checked;
        }
    }
    // Guards against an empty pass: if the tables changed their form, no row would match and
    // nothing would have been compared.
    EXPECT_GE(checked, 20u);
    for (const char* part :
         {"obfuscates; it is not encryption", "EXIT STATUS", "FILE FORMAT", "OLDER LAYOUTS"}) {
        EXPECT_NE(text.find(part), std::string::npos) << part;
    }
}

}  // namespace
}  // namespace varnok::test
