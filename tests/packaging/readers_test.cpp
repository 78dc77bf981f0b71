// The installed desktop entry and file-manager actions as the real programs that read them see
// them: caja-actions' own command-line runner decides which action is offered for a file and runs
// it, and GIO opens a .vnv file with the program that declares its type. The commands reach a
// recording stand-in for varnok found first on PATH; TryExec names the installed varnok.
#include <gio/gio.h>
#include <glib.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "Installed.h"
#include "Process.h"
#include "TestFiles.h"

namespace varnok::test {
namespace {

namespace fs = std::filesystem;

std::string FileUri(const std::string& path) {
    gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
    std::string text = uri;
    g_free(uri);
    return text;
}

class Readers : public ::testing::Test {
protected:
    void SetUp() override {
        WriteRecordingVarnok(stubs_ / "varnok");
        const char* path = std::getenv("PATH");
        options_.env["PATH"] = stubs_.path() + ":" + (path != nullptr ? path : "/usr/bin:/bin");
        options_.env["VARNOK_TEST_RECORD"] = record_;
        options_.env["HOME"] = home_.path();
        options_.env["XDG_DATA_HOME"] = home_ / "data";
        options_.env["XDG_CONFIG_HOME"] = home_ / "config";
        options_.env["XDG_CONFIG_DIRS"] = home_ / "no-system-config";
        options_.env["XDG_DATA_DIRS"] = InstalledPrefix() + "/share";
    }

    std::string MakeFile(const std::string& name) {
        WriteText(files_ / name, "x");
        return files_ / name;
    }

    // The programs start varnok and return before it ends: waits for `count` calls in all.
    std::vector<std::vector<std::string>> WaitForCalls(size_t count) const {
        for (int i = 0; i < 200 && RecordedCalls(record_).size() < count; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return RecordedCalls(record_);
    }

    TempDir stubs_;
    TempDir home_;
    TempDir files_;
    TempDir records_;
    std::string record_ = records_ / "calls";
    ProcessOptions options_;
};

bool HasProgram(const char* name) {
    gchar* found = g_find_program_in_path(name);
    g_free(found);
    return found != nullptr;
}

struct CajaCase {
    const char* action;
    const char* name;
    const char* switchArg;  // nullptr: the action is not offered for this file
};

// Which files each action is offered for, and the command it then runs.
TEST_F(Readers, CajaActionsOffersEachCommandForItsFilesAndRunsIt) {
    if (!HasProgram("caja-actions-run")) GTEST_SKIP() << "caja-actions is not installed";
    // The actions run the desktop program: without it Caja hides them (TryExec).
    if (!HasWindow()) GTEST_SKIP() << "the desktop program is not built";
    const CajaCase cases[] = {
        {"varnok-scramble", "movie.mkv", "/encrypt"},
        {"varnok-scramble", "it's a \"movie\" $(x).mkv", "/encrypt"},
        {"varnok-scramble", "movie.mkv.vnv", nullptr},
        {"varnok-scramble", "MOVIE.MKV.VNV", nullptr},
        {"varnok-restore", "movie.mkv.vnv", "/decrypt"},
        {"varnok-restore", "한글 이름 'q'.Vnv", "/decrypt"},
        {"varnok-restore", "movie.mkv", nullptr},
    };
    size_t expectedCalls = 0;
    for (const CajaCase& c : cases) {
        const std::string path = MakeFile(c.name);
        const ProcessRun run =
            RunProcess({"caja-actions-run", "-i", c.action, "-t", FileUri(path)}, options_);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        const bool refused =
            run.out.find("No valid profile is candidate to execution") != std::string::npos;
        EXPECT_EQ(refused, c.switchArg == nullptr) << c.action << " / " << c.name << "\n"
                                                   << run.out << run.err;
        if (c.switchArg == nullptr) continue;
        const auto calls = WaitForCalls(++expectedCalls);
        ASSERT_EQ(calls.size(), expectedCalls) << c.action << " / " << c.name;
        EXPECT_EQ(calls.back(), (std::vector<std::string>{c.switchArg, path})) << c.action;
    }
}

// "gio open" (a double click in a GTK file manager) on a .vnv file starts the window with it.
TEST_F(Readers, GioOpensAScrambledFileWithTheWindow) {
    if (!HasWindow()) GTEST_SKIP() << "the desktop program is not built";
    // The type and the entry, each in the database its readers use, in a share folder of its own.
    TempDir share;
    fs::create_directories(share / "mime/packages");
    fs::create_directories(share / "applications");
    fs::copy_file(InstalledPrefix() + "/share/mime/packages/varnok.xml",
                  share / "mime/packages/varnok.xml");
    fs::copy_file(InstalledDesktopEntry(), share / "applications/varnok.desktop");
    options_.env["XDG_DATA_DIRS"] = share.path();
    ASSERT_EQ(RunProcess({"update-mime-database", share / "mime"}, options_).exitCode, 0);
    ASSERT_EQ(RunProcess({"update-desktop-database", share / "applications"}, options_).exitCode,
              0);

    const ProcessRun type = RunProcess({"gio", "mime", "application/x-varnok-scrambled"}, options_);
    EXPECT_NE(type.out.find("Default application for "), std::string::npos) << type.out << type.err;
    EXPECT_NE(type.out.find("application/x-varnok-scrambled"), std::string::npos) << type.out;
    EXPECT_NE(type.out.find(": varnok.desktop\n"), std::string::npos) << type.out;

    const std::string path = MakeFile("a b 'c' 한글.mkv.VNV");
    const ProcessRun open = RunProcess({"gio", "open", path}, options_);
    ASSERT_EQ(open.exitCode, 0) << open.err;
    const auto calls = WaitForCalls(1);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], (std::vector<std::string>{path}));
}

// The file managers that draw with GTK (GNOME Files, Caja, Nemo) look an icon up theme by theme,
// every name GIO gives in one theme before the next: a name GIO adds as the type's generic icon
// (application-x-generic) is found in the desktop's theme before the type's own icon is looked
// for in hicolor, and the file shows as a blank page. Every name GIO gives is the type's own.
TEST_F(Readers, GioNamesOnlyTheScrambledTypesOwnIcon) {
    TempDir share;
    fs::create_directories(share / "mime/packages");
    fs::copy_file(InstalledPrefix() + "/share/mime/packages/varnok.xml",
                  share / "mime/packages/varnok.xml");
    options_.env["XDG_DATA_DIRS"] = share.path();
    ASSERT_EQ(RunProcess({"update-mime-database", share / "mime"}, options_).exitCode, 0);
    WriteFile(files_ / "a.mkv.vnv", RandomBytes(64, 3));
    const ProcessRun info = RunProcess(
        {"gio", "info", "-a", "standard::icon,standard::content-type", files_ / "a.mkv.vnv"},
        options_);
    ASSERT_EQ(info.exitCode, 0) << info.err;
    EXPECT_NE(info.out.find("standard::content-type: application/x-varnok-scrambled\n"),
              std::string::npos)
        << info.out;
    EXPECT_NE(info.out.find("standard::icon: application-x-varnok-scrambled, "
                            "application-x-varnok-scrambled-symbolic\n"),
              std::string::npos)
        << info.out;
}

}  // namespace
}  // namespace varnok::test
