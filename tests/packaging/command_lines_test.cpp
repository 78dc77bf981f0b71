// The installed right-click commands, run the way each file manager runs them, with a recording
// stand-in for varnok: every hard file name must arrive as one untouched argument.
//
// The file managers build and split command lines with GLib, so the tests do the same with GLib
// itself rather than with a copy of its rules:
// - Dolphin (KIO) expands a desktop entry's Exec by the Desktop Entry rules; GLib's
//   GDesktopAppInfo implements the same rules and launches the command.
// - PCManFM-Qt and caja-actions put g_shell_quote(path) in place of %f and run the line with
//   g_spawn_command_line_async.
// - Nemo puts each file's URI, wrapped in the Quote= character, in place of %U and runs the line
//   with g_spawn_command_line_async; the URI helper then runs varnok.
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#include <glib.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "HardNames.h"
#include "Installed.h"
#include "TestFiles.h"

namespace varnok::test {
namespace {

std::string Take(gchar* text) {
    std::string s = text != nullptr ? text : "";
    g_free(text);
    return s;
}

class FileManagerCommandLines : public ::testing::Test {
protected:
    void SetUp() override {
        WriteRecordingVarnok(stubDir_ / "varnok");
        record_ = dir_ / "calls";
        savedPath_ = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "/usr/bin:/bin";
        // The stand-in comes first on PATH, as varnok would be found there.
        setenv("PATH", (stubDir_.path() + ":" + savedPath_).c_str(), 1);
        setenv("VARNOK_TEST_RECORD", record_.c_str(), 1);
    }
    void TearDown() override {
        setenv("PATH", savedPath_.c_str(), 1);
        unsetenv("VARNOK_TEST_RECORD");
    }

    std::string MakeFile(const std::string& name) {
        const std::string path = files_ / name;
        WriteText(path, "x");
        return path;
    }

    // The raw (still escaped) value of `key` in `group` of an installed key file.
    static std::string RawValue(const std::string& file, const std::string& group,
                                const std::string& key) {
        GKeyFile* keyFile = g_key_file_new();
        GError* error = nullptr;
        std::string value;
        if (g_key_file_load_from_file(keyFile, file.c_str(), G_KEY_FILE_NONE, &error)) {
            value = Take(g_key_file_get_value(keyFile, group.c_str(), key.c_str(), &error));
        }
        if (error != nullptr) {
            ADD_FAILURE() << file << ": " << error->message;
            g_error_free(error);
        }
        g_key_file_free(keyFile);
        return value;
    }

    // Launches an Exec line by the Desktop Entry rules with `paths` as the selected files.
    static void LaunchDesktopExec(const std::string& rawExec,
                                  const std::vector<std::string>& paths) {
        GKeyFile* keyFile = g_key_file_new();
        g_key_file_set_value(keyFile, "Desktop Entry", "Type", "Application");
        g_key_file_set_value(keyFile, "Desktop Entry", "Name", "test");
        g_key_file_set_value(keyFile, "Desktop Entry", "Exec", rawExec.c_str());
        GDesktopAppInfo* app = g_desktop_app_info_new_from_keyfile(keyFile);
        g_key_file_free(keyFile);
        ASSERT_NE(app, nullptr) << rawExec;
        GList* uris = nullptr;
        for (const std::string& path : paths) {
            uris = g_list_append(uris, g_filename_to_uri(path.c_str(), nullptr, nullptr));
        }
        std::vector<GPid> pids;
        GError* error = nullptr;
        const gboolean launched = g_desktop_app_info_launch_uris_as_manager(
            app, uris, nullptr,
            static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD), nullptr,
            nullptr,
            [](GDesktopAppInfo*, GPid pid, gpointer data) {
                static_cast<std::vector<GPid>*>(data)->push_back(pid);
            },
            &pids, &error);
        g_list_free_full(uris, g_free);
        g_object_unref(app);
        ASSERT_TRUE(launched) << (error != nullptr ? error->message : "");
        for (const GPid pid : pids) {
            int status = 0;
            waitpid(pid, &status, 0);
        }
    }

    // Runs a command line the way g_spawn_command_line_async does (GLib's shell-style parsing,
    // PATH look-up), waiting for it.
    static void SpawnCommandLine(const std::string& line) {
        GError* error = nullptr;
        gint status = 0;
        const gboolean ok =
            g_spawn_command_line_sync(line.c_str(), nullptr, nullptr, &status, &error);
        ASSERT_TRUE(ok) << line << ": " << (error != nullptr ? error->message : "");
    }

    std::vector<std::vector<std::string>> Calls() const { return RecordedCalls(record_); }

    TempDir dir_;
    TempDir stubDir_;
    TempDir files_;
    std::string record_;
    std::string savedPath_;
};

struct ActionFile {
    const char* path;  // below the install prefix
    const char* group;
    const char* switchArg;
    const char* suffix;  // added to each hard name so the file is one the command is offered for
};

const ActionFile kDolphin[] = {
    {"share/kio/servicemenus/varnok-scramble.desktop", "Desktop Action varnokScramble", "/encrypt",
     ""},
    {"share/kio/servicemenus/varnok-restore.desktop", "Desktop Action varnokRestore", "/decrypt",
     ".vnv"},
};

TEST_F(FileManagerCommandLines, DolphinServiceMenusPassEachPathAsOneArgument) {
    for (const ActionFile& action : kDolphin) {
        const std::string exec =
            RawValue(InstalledPrefix() + "/" + action.path, action.group, "Exec");
        for (const std::string& name : HardNames()) {
            const std::string path = MakeFile(name + action.suffix);
            const size_t before = Calls().size();
            LaunchDesktopExec(exec, {path});
            const auto calls = Calls();
            ASSERT_EQ(calls.size(), before + 1) << action.path << " / " << name;
            EXPECT_EQ(calls.back(), (std::vector<std::string>{action.switchArg, path}))
                << action.path;
        }
    }
}

TEST_F(FileManagerCommandLines, DolphinRunsOneVarnokPerSelectedFile) {
    const std::string exec =
        RawValue(InstalledPrefix() + "/" + kDolphin[0].path, kDolphin[0].group, "Exec");
    const std::string a = MakeFile("a b.mkv");
    const std::string b = MakeFile("-c.mkv");
    LaunchDesktopExec(exec, {a, b});
    // The two run at once, in either order.
    auto calls = Calls();
    std::sort(calls.begin(), calls.end());
    EXPECT_EQ(calls, (std::vector<std::vector<std::string>>{{"/encrypt", b}, {"/encrypt", a}}));
}

const ActionFile kFileManagerActions[] = {
    {"share/file-manager/actions/varnok-scramble.desktop", "X-Action-Profile scramble", "/encrypt",
     ""},
    {"share/file-manager/actions/varnok-restore.desktop", "X-Action-Profile restore", "/decrypt",
     ".vnv"},
};

TEST_F(FileManagerCommandLines, FileManagerActionsPassEachPathAsOneArgument) {
    for (const ActionFile& action : kFileManagerActions) {
        GKeyFile* keyFile = g_key_file_new();
        ASSERT_TRUE(g_key_file_load_from_file(
            keyFile, (InstalledPrefix() + "/" + action.path).c_str(), G_KEY_FILE_NONE, nullptr));
        const std::string exec =
            Take(g_key_file_get_string(keyFile, action.group, "Exec", nullptr));
        g_key_file_free(keyFile);
        const size_t field = exec.find("%f");
        ASSERT_NE(field, std::string::npos) << action.path;
        for (const std::string& name : HardNames()) {
            const std::string path = MakeFile(name + action.suffix);
            const std::string line =
                exec.substr(0, field) + Take(g_shell_quote(path.c_str())) + exec.substr(field + 2);
            const size_t before = Calls().size();
            SpawnCommandLine(line);
            const auto calls = Calls();
            ASSERT_EQ(calls.size(), before + 1) << action.path << " / " << name;
            EXPECT_EQ(calls.back(), (std::vector<std::string>{action.switchArg, path}))
                << action.path;
        }
    }
}

const ActionFile kNemo[] = {
    {"share/nemo/actions/varnok-scramble.nemo_action", "Nemo Action", "/encrypt", ""},
    {"share/nemo/actions/varnok-restore.nemo_action", "Nemo Action", "/decrypt", ".vnv"},
};

// Nemo's expansion of %U with Quote=double: each URI between double quotes, separated by spaces.
std::string NemoLine(const std::string& exec, const std::vector<std::string>& paths) {
    std::string uris;
    for (const std::string& path : paths) {
        uris += (uris.empty() ? "\"" : " \"") +
                Take(g_filename_to_uri(path.c_str(), nullptr, nullptr)) + "\"";
    }
    const size_t field = exec.find("%U");
    return exec.substr(0, field) + uris + exec.substr(field + 2);
}

TEST_F(FileManagerCommandLines, NemoActionsPassEachPathAsOneArgument) {
    for (const ActionFile& action : kNemo) {
        GKeyFile* keyFile = g_key_file_new();
        ASSERT_TRUE(g_key_file_load_from_file(
            keyFile, (InstalledPrefix() + "/" + action.path).c_str(), G_KEY_FILE_NONE, nullptr));
        const std::string exec =
            Take(g_key_file_get_string(keyFile, action.group, "Exec", nullptr));
        const std::string quote =
            Take(g_key_file_get_string(keyFile, action.group, "Quote", nullptr));
        g_key_file_free(keyFile);
        ASSERT_EQ(quote, "double") << action.path;
        ASSERT_NE(exec.find("%U"), std::string::npos) << action.path;
        for (const std::string& name : HardNames()) {
            const std::string path = MakeFile(name + action.suffix);
            const size_t before = Calls().size();
            SpawnCommandLine(NemoLine(exec, {path}));
            const auto calls = Calls();
            ASSERT_EQ(calls.size(), before + 1) << action.path << " / " << name;
            EXPECT_EQ(calls.back(), (std::vector<std::string>{action.switchArg, path}))
                << action.path;
        }
    }
}

TEST_F(FileManagerCommandLines, NemoRunsVarnokForEachSelectedFileInTurn) {
    GKeyFile* keyFile = g_key_file_new();
    ASSERT_TRUE(g_key_file_load_from_file(
        keyFile, (InstalledPrefix() + "/" + kNemo[1].path).c_str(), G_KEY_FILE_NONE, nullptr));
    const std::string exec = Take(g_key_file_get_string(keyFile, "Nemo Action", "Exec", nullptr));
    g_key_file_free(keyFile);
    const std::string a = MakeFile("one.mkv.vnv");
    const std::string b = MakeFile("two 'x'.mkv.VNV");
    SpawnCommandLine(NemoLine(exec, {a, b}));
    const auto calls = Calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0], (std::vector<std::string>{"/decrypt", a}));
    EXPECT_EQ(calls[1], (std::vector<std::string>{"/decrypt", b}));
}

TEST_F(FileManagerCommandLines, DesktopEntryStartsTheWindowWithoutArguments) {
    if (!HasWindow()) GTEST_SKIP() << "the desktop program is not built";
    const std::string entry = InstalledDesktopEntry();
    LaunchDesktopExec(RawValue(entry, "Desktop Entry", "Exec"), {});
    const auto calls = Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_TRUE(calls[0].empty());
}

// "Open with" on files in a file manager starts one window with every file as an argument of
// its own, whatever characters the names hold.
TEST_F(FileManagerCommandLines, DesktopEntryOpensTheWindowWithTheChosenFiles) {
    if (!HasWindow()) GTEST_SKIP() << "the desktop program is not built";
    const std::string entry = InstalledDesktopEntry();
    std::vector<std::string> files;
    for (const std::string& name : HardNames()) files.push_back(MakeFile(name));
    LaunchDesktopExec(RawValue(entry, "Desktop Entry", "Exec"), files);
    const auto calls = Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], files);
}

}  // namespace
}  // namespace varnok::test
