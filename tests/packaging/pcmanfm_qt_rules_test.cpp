// Which installed file-manager action PCManFM-Qt offers for which selection, decided by the rules
// its library (libfm-qt) applies to an action's profile (PCManFM-Qt has no command-line reader of
// them, so the test applies them as libfm-qt 1.2 does; Caja's own reader of the same files runs
// in readers_test.cpp):
// - the action is offered when one of its Profiles matches the selection;
// - MimeTypes and Basenames: a rule written "!RULE" must match no selected file, and of the other
//   rules one must match every selected file. "all/allfiles" matches files but not folders,
//   "all/all" anything, another type the file's type and its subclasses. A name rule is a glob
//   (* and ?) matched against the name, both case-folded when Matchcase=false.
// TryExec must name an executable file. The files' types come from GIO with the installed type
// database, as libfm-qt's come.
#include <gio/gio.h>
#include <glib.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Installed.h"
#include "InstalledFileTypes.h"
#include "MenuSelection.h"

namespace varnok::test {
namespace {

namespace fs = std::filesystem;

std::string Take(gchar* text) {
    std::string s = text != nullptr ? text : "";
    g_free(text);
    return s;
}

std::vector<std::string> List(GKeyFile* file, const std::string& group, const char* key) {
    std::vector<std::string> values;
    gchar** list = g_key_file_get_string_list(file, group.c_str(), key, nullptr, nullptr);
    for (gchar** item = list; item != nullptr && *item != nullptr; ++item) values.push_back(*item);
    g_strfreev(list);
    return values;
}

struct File {
    std::string name;
    std::string type;
    bool isDir;
};

// The rules of one key: negated ones must match no file, of the others one must match all files.
bool RulesMatch(const std::vector<std::string>& rules, const std::vector<File>& files,
                const std::function<bool(const std::string&, const File&)>& matches) {
    bool anyPositive = false;
    bool positiveMatched = false;
    for (const std::string& written : rules) {
        const bool negated = !written.empty() && written[0] == '!';
        const std::string rule = negated ? written.substr(1) : written;
        if (negated) {
            for (const File& file : files) {
                if (matches(rule, file)) return false;
            }
            continue;
        }
        anyPositive = true;
        bool all = true;
        for (const File& file : files) all = all && matches(rule, file);
        positiveMatched = positiveMatched || all;
    }
    return !anyPositive || positiveMatched;
}

bool TypeMatches(const std::string& rule, const File& file) {
    if (rule == "all/all" || rule == "*") return true;
    if (rule == "all/allfiles") return !file.isDir;
    return g_content_type_is_a(file.type.c_str(), rule.c_str());
}

class PcmanfmQtRules : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(types_.Ready()); }

    static bool ProfileMatches(GKeyFile* action, const std::string& group,
                               const std::vector<File>& files) {
        const std::string tryExec =
            Take(g_key_file_get_string(action, group.c_str(), "TryExec", nullptr));
        if (!tryExec.empty() && access(tryExec.c_str(), X_OK) != 0) return false;
        std::vector<std::string> types = List(action, group, "MimeTypes");
        std::vector<std::string> names = List(action, group, "Basenames");
        GError* error = nullptr;
        bool matchCase = g_key_file_get_boolean(action, group.c_str(), "Matchcase", &error);
        if (error != nullptr) {  // not written: names match in their case
            matchCase = true;
            g_error_free(error);
        }
        const auto nameMatches = [matchCase](const std::string& rule, const File& file) {
            const std::string pattern = matchCase ? rule : Take(g_utf8_casefold(rule.c_str(), -1));
            const std::string name =
                matchCase ? file.name : Take(g_utf8_casefold(file.name.c_str(), -1));
            return g_pattern_match_simple(pattern.c_str(), name.c_str()) != FALSE;
        };
        return RulesMatch(types, files, TypeMatches) && RulesMatch(names, files, nameMatches);
    }

    // Whether PCManFM-Qt offers the installed action `name` for a selection of `paths`.
    bool Offered(const std::string& name, const std::vector<std::string>& paths) const {
        std::vector<File> files;
        for (const std::string& path : paths) {
            files.push_back(
                {fs::path(path).filename(), types_.TypeOf(path), fs::is_directory(path)});
        }
        GKeyFile* action = g_key_file_new();
        const std::string file =
            InstalledPrefix() + "/share/file-manager/actions/" + name + ".desktop";
        EXPECT_TRUE(g_key_file_load_from_file(action, file.c_str(), G_KEY_FILE_NONE, nullptr));
        bool offered = false;
        for (const std::string& profile : List(action, "Desktop Entry", "Profiles")) {
            offered = offered || ProfileMatches(action, "X-Action-Profile " + profile, files);
        }
        g_key_file_free(action);
        return offered && !files.empty();
    }

    InstalledFileTypes types_;
    TempDir files_;
};

TEST_F(PcmanfmQtRules, EachCommandIsOfferedExactlyForItsFiles) {
    const MenuCase cases[] = {
        {"varnok-scramble", {"movie.mkv"}, true},
        {"varnok-scramble", {"notes.txt", "이름 'q'"}, true},
        {"varnok-scramble", {"movie.mkv.vnv"}, false},
        {"varnok-scramble", {"MOVIE.MKV.VnV"}, false},
        {"varnok-scramble", {"a.mkv", "b.mkv.vnv"}, false},
        {"varnok-scramble", {"folder/"}, false},
        {"varnok-restore", {"movie.mkv.vnv"}, true},
        {"varnok-restore", {"이름 'q'.VNV", "b.vnv"}, true},
        {"varnok-restore", {"movie.mkv"}, false},
        {"varnok-restore", {"a.vnv", "b.mkv"}, false},
        {"varnok-restore", {"folder.vnv/"}, false},
    };
    for (const MenuCase& c : cases) {
        const std::vector<std::string> paths = MakeSelection(files_, c.names);
        EXPECT_EQ(Offered(c.command, paths), c.offered) << c.command << " / " << c.names[0];
    }
}

}  // namespace
}  // namespace varnok::test
