// Which installed Nemo action is offered for which selection, decided by Nemo's own rules for
// showing an action (Nemo has no command-line reader of them, so the test applies them as Nemo
// 5.6 does):
// - Selection=notnone: one file or more.
// - Extensions and Mimetypes: every selected file must match one of them. An extension matches
//   the end of the name, both lowered in ASCII; "nodirs" matches anything but a folder, "dir" a
//   folder. A type matches when GIO's type of the file is it or a subclass of it.
// - Conditions: each "exec COMMAND" has its %U expanded as in Exec (each file's URI in the Quote=
//   character, separated by spaces), is run without a shell, and passes on exit status 0.
// The files' types come from GIO with the installed type database, as Nemo's come.
#include <gio/gio.h>
#include <glib.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Installed.h"
#include "InstalledFileTypes.h"
#include "MenuSelection.h"
#include "TestFiles.h"

namespace varnok::test {
namespace {

namespace fs = std::filesystem;

std::string Take(gchar* text) {
    std::string s = text != nullptr ? text : "";
    g_free(text);
    return s;
}

std::vector<std::string> List(GKeyFile* file, const char* key) {
    std::vector<std::string> values;
    gchar** list = g_key_file_get_string_list(file, "Nemo Action", key, nullptr, nullptr);
    for (gchar** item = list; item != nullptr && *item != nullptr; ++item) values.push_back(*item);
    g_strfreev(list);
    return values;
}

class NemoRules : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(types_.Ready()); }

    bool MatchesExtensionsOrTypes(GKeyFile* action, const std::string& path) const {
        const bool isDir = fs::is_directory(path);
        const std::string name = Take(g_ascii_strdown(fs::path(path).filename().c_str(), -1));
        for (const std::string& extension : List(action, "Extensions")) {
            if (extension == "any" || (extension == "nodirs" && !isDir) ||
                (extension == "dir" && isDir)) {
                return true;
            }
            if (extension == "nodirs" || extension == "dir" || extension == "none") continue;
            const std::string lowered = Take(g_ascii_strdown(extension.c_str(), -1));
            if (g_str_has_suffix(name.c_str(), lowered.c_str())) return true;
        }
        const std::string type = types_.TypeOf(path);
        for (const std::string& wanted : List(action, "Mimetypes")) {
            if (!type.empty() && g_content_type_is_a(type.c_str(), wanted.c_str())) return true;
        }
        return false;
    }

    static bool ConditionsPass(GKeyFile* action, const std::vector<std::string>& paths) {
        const std::string quote =
            Take(g_key_file_get_string(action, "Nemo Action", "Quote", nullptr));
        const std::string q = quote == "double" ? "\"" : quote == "single" ? "'" : "";
        std::string uris;
        for (const std::string& path : paths) {
            if (!uris.empty()) uris += ' ';
            uris += q + Take(g_filename_to_uri(path.c_str(), nullptr, nullptr)) + q;
        }
        for (const std::string& condition : List(action, "Conditions")) {
            if (condition.rfind("exec ", 0) != 0) return false;  // none other is used
            std::string line = condition.substr(5);
            for (size_t at = line.find("%U"); at != std::string::npos; at = line.find("%U", at)) {
                line.replace(at, 2, uris);
                at += uris.size();
            }
            gint status = -1;
            if (!g_spawn_command_line_sync(line.c_str(), nullptr, nullptr, &status, nullptr) ||
                !g_spawn_check_wait_status(status, nullptr)) {
                return false;
            }
        }
        return true;
    }

    // Whether Nemo shows the installed action `name` for a selection of `paths`.
    bool Offered(const std::string& name, const std::vector<std::string>& paths) const {
        GKeyFile* action = g_key_file_new();
        const std::string file = InstalledPrefix() + "/share/nemo/actions/" + name + ".nemo_action";
        EXPECT_TRUE(g_key_file_load_from_file(action, file.c_str(), G_KEY_FILE_NONE, nullptr));
        const std::string selection =
            Take(g_key_file_get_string(action, "Nemo Action", "Selection", nullptr));
        EXPECT_EQ(selection, "notnone") << file;
        bool offered = !paths.empty();
        for (const std::string& path : paths) {
            offered = offered && MatchesExtensionsOrTypes(action, path);
        }
        offered = offered && ConditionsPass(action, paths);
        g_key_file_free(action);
        return offered;
    }

    InstalledFileTypes types_;
    TempDir files_;
};

TEST_F(NemoRules, EachCommandIsOfferedExactlyForItsFiles) {
    const MenuCase cases[] = {
        {"varnok-scramble", {"movie.mkv"}, true},
        {"varnok-scramble", {"이름 'q' \"x\" $(y).mkv", "b"}, true},
        {"varnok-scramble", {"movie.mkv.vnv"}, false},
        {"varnok-scramble", {"MOVIE.MKV.VnV"}, false},
        {"varnok-scramble", {"a.mkv", "b.mkv.vnv"}, false},
        {"varnok-scramble", {"folder/"}, false},
        {"varnok-restore", {"movie.mkv.vnv"}, true},
        {"varnok-restore", {"이름 'q'.VNV", "b.vnv"}, true},
        {"varnok-restore", {"movie.mkv"}, false},
        {"varnok-restore", {"a.vnv", "b.mkv"}, false},
    };
    for (const MenuCase& c : cases) {
        const std::vector<std::string> paths = MakeSelection(files_, c.names);
        EXPECT_EQ(Offered(c.command, paths), c.offered) << c.command << " / " << c.names[0];
    }
}

}  // namespace
}  // namespace varnok::test
