// varnok-user-actions, the installed program, against a fake home that already holds the user's
// own scripts and Thunar actions: installed twice, then removed, nothing of the user's lost; and
// the installed commands run as GNOME Files and Thunar run them.
#include <glib.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "HardNames.h"
#include "Installed.h"
#include "Process.h"
#include "TestFiles.h"
#include "UserActions.h"

namespace varnok::test {
namespace {

namespace fs = std::filesystem;

const std::string kScramble = "Varnok로 변조";
const std::string kRestore = "Varnok로 복원";

// What a user has before: a script and Thunar actions of their own, with comments.
const char kUserUca[] =
    "<?xml encoding=\"UTF-8\" "
    "version=\"1.0\"?>\n<actions>\n<action>\n\t<icon>utilities-terminal</icon>\n"
    "\t<name>Open Terminal Here</name>\n\t<unique-id>1702000000000000-1</unique-id>\n"
    "\t<command>exo-open --working-directory %f --launch TerminalEmulator</command>\n"
    "\t<description>Example for a custom action</description>\n\t<patterns>*</patterns>\n"
    "\t<startup-notify/>\n\t<directories/>\n</action>\n<!-- mine -->\n</actions>\n";

// Every file below `root` with its content and mode.
std::map<std::string, std::string> Snapshot(const std::string& root) {
    std::map<std::string, std::string> files;
    if (!fs::exists(root)) return files;
    for (const std::string& file : ListTree(root)) {
        struct stat st;
        lstat((root + "/" + file).c_str(), &st);
        files[file] = std::to_string(st.st_mode & 07777) + ":" +
                      (S_ISLNK(st.st_mode) ? "link->" + fs::read_symlink(root + "/" + file).string()
                                           : ReadText(root + "/" + file));
    }
    return files;
}

class UserActions : public ::testing::Test {
protected:
    void SetUp() override {
        // The installed program beside a recording varnok, where it looks for varnok.
        fs::copy_file(InstalledPrefix() + "/bin/varnok-user-actions", bin_ / "varnok-user-actions");
        WriteRecordingVarnok(bin_ / "varnok");
        options_.env["HOME"] = home_.path();
        options_.env["XDG_DATA_HOME"] = std::nullopt;
        options_.env["XDG_CONFIG_HOME"] = std::nullopt;
        options_.env["XDG_CONFIG_DIRS"] = home_ / "no-system-config";
        // No system-wide GNOME Files extension of Varnok's, whatever this machine has.
        options_.env["XDG_DATA_DIRS"] = home_ / "no-system-data";
        options_.env["VARNOK_TEST_RECORD"] = record_;
    }

    ProcessRun Run(const std::string& command) {
        return RunProcess({bin_ / "varnok-user-actions", command}, options_);
    }
    // The places of this home, for installing in this process with a file manager's extension
    // marked active.
    integration::UserActionPlaces Places() const {
        integration::UserActionPlaces places;
        places.commandScript = home_ / ".local/share/varnok/varnok-command";
        places.nautilusScripts = Scripts();
        places.thunarActions = Uca();
        return places;
    }
    // Installs in this process; the exit status and what was printed.
    ProcessRun InstallHere(const integration::UserActionPlaces& places) const {
        TempDir output;
        std::FILE* out = std::fopen((output / "out").c_str(), "w");
        std::FILE* err = std::fopen((output / "err").c_str(), "w");
        ProcessRun run;
        run.exitCode = integration::InstallUserActions(places, bin_ / "varnok", out, err);
        std::fclose(out);
        std::fclose(err);
        run.out = ReadText(output / "out");
        run.err = ReadText(output / "err");
        return run;
    }
    std::string Scripts() const { return home_ / ".local/share/nautilus/scripts"; }
    std::string Uca() const { return home_ / ".config/Thunar/uca.xml"; }

    TempDir bin_;
    TempDir home_;
    TempDir files_;
    std::string record_ = files_ / "calls";
    ProcessOptions options_;
};

TEST_F(UserActions, InstallTwiceThenUninstallKeepsEverythingOfTheUsers) {
    WriteText(Scripts() + "/Compress", "#!/bin/sh\ntar czf x.tgz \"$@\"\n", 0755);
    WriteText(Uca(), kUserUca, 0600);
    const auto before = Snapshot(home_.path());

    const ProcessRun first = Run("install");
    ASSERT_EQ(first.exitCode, 0) << first.out << first.err;
    const auto installed = Snapshot(home_.path());
    EXPECT_EQ(installed.at(".local/share/nautilus/scripts/Compress"),
              before.at(".local/share/nautilus/scripts/Compress"));
    EXPECT_EQ(installed.count(".local/share/nautilus/scripts/" + kScramble), 1u);
    EXPECT_EQ(installed.count(".local/share/nautilus/scripts/" + kRestore), 1u);
    const std::string uca = ReadText(Uca());
    // The user's lines are all still there, in order, and the file keeps its mode.
    EXPECT_EQ(
        uca.rfind(std::string(kUserUca).substr(0, std::string(kUserUca).rfind("</actions>")), 0),
        0u);
    EXPECT_NE(uca.find("<unique-id>varnok-scramble</unique-id>"), std::string::npos);
    EXPECT_NE(uca.find("<unique-id>varnok-restore</unique-id>"), std::string::npos);
    EXPECT_EQ(installed.at(".config/Thunar/uca.xml").substr(0, 4), "384:");  // 0600

    const ProcessRun second = Run("install");
    ASSERT_EQ(second.exitCode, 0) << second.err;
    EXPECT_EQ(Snapshot(home_.path()), installed);
    EXPECT_NE(second.out.find("unchanged"), std::string::npos);

    const ProcessRun removed = Run("uninstall");
    ASSERT_EQ(removed.exitCode, 0) << removed.err;
    EXPECT_EQ(Snapshot(home_.path()), before);
    const ProcessRun again = Run("uninstall");
    EXPECT_EQ(again.exitCode, 0);
    EXPECT_EQ(Snapshot(home_.path()), before);
}

TEST_F(UserActions, AScriptOfTheUsersWithOurNameIsKept) {
    const std::string mine = "#!/bin/sh\necho my own restore\n";
    WriteText(Scripts() + "/" + kRestore, mine, 0755);
    const ProcessRun install = Run("install");
    EXPECT_EQ(install.exitCode, 1);
    EXPECT_NE(install.err.find("is not Varnok's; it was kept"), std::string::npos) << install.err;
    EXPECT_EQ(ReadText(Scripts() + "/" + kRestore), mine);
    EXPECT_TRUE(fs::exists(Scripts() + "/" + kScramble));
    ASSERT_EQ(Run("uninstall").exitCode, 0);
    EXPECT_EQ(ReadText(Scripts() + "/" + kRestore), mine);
    EXPECT_FALSE(fs::exists(Scripts() + "/" + kScramble));
}

TEST_F(UserActions, ANewThunarFileStartsFromTheSystemDefault) {
    options_.env["XDG_CONFIG_DIRS"] = (home_ / "none") + ":" + (home_ / "etc-xdg");
    WriteText(home_ / "etc-xdg/Thunar/uca.xml", kUserUca);
    options_.env["XDG_CONFIG_HOME"] = home_ / "config";
    options_.env["XDG_DATA_HOME"] = home_ / "data";
    ASSERT_EQ(Run("install").exitCode, 0);
    const std::string uca = ReadText(home_ / "config/Thunar/uca.xml");
    EXPECT_NE(uca.find("<name>Open Terminal Here</name>"), std::string::npos);
    EXPECT_NE(uca.find("<unique-id>varnok-restore</unique-id>"), std::string::npos);
    EXPECT_TRUE(fs::exists(home_ / ("data/nautilus/scripts/" + kScramble)));
    ASSERT_EQ(Run("uninstall").exitCode, 0);
    EXPECT_EQ(ReadText(home_ / "config/Thunar/uca.xml"), kUserUca);
}

TEST_F(UserActions, AnUnreadableThunarFileIsLeftAsItIs) {
    const std::string broken = "<actions>\n<action>\n</actions>\n";
    WriteText(Uca(), broken);
    const ProcessRun install = Run("install");
    EXPECT_EQ(install.exitCode, 1);
    EXPECT_NE(install.err.find("it was left as it is"), std::string::npos) << install.err;
    EXPECT_EQ(ReadText(Uca()), broken);
}

TEST_F(UserActions, ALinkedThunarFileStaysALink) {
    WriteText(home_ / "dotfiles/uca.xml", kUserUca);
    fs::create_directories(home_ / ".config/Thunar");
    fs::create_symlink(home_ / "dotfiles/uca.xml", Uca());
    ASSERT_EQ(Run("install").exitCode, 0);
    EXPECT_TRUE(fs::is_symlink(Uca()));
    EXPECT_NE(ReadText(home_ / "dotfiles/uca.xml").find("varnok-scramble"), std::string::npos);
    ASSERT_EQ(Run("uninstall").exitCode, 0);
    EXPECT_EQ(ReadText(home_ / "dotfiles/uca.xml"), kUserUca);
}

TEST_F(UserActions, UsageAndVersion) {
    EXPECT_EQ(Run("--help").exitCode, 0);
    EXPECT_EQ(Run("--version").out.rfind("varnok-user-actions ", 0), 0u);
    EXPECT_EQ(Run("remove").exitCode, 2);
    EXPECT_EQ(RunProcess({bin_ / "varnok-user-actions"}, options_).exitCode, 2);
}

// GNOME Files starts a script in the folder it shows, with the selected names relative to it.
TEST_F(UserActions, NautilusScriptsPassEachPathAsOneArgument) {
    ASSERT_EQ(Run("install").exitCode, 0);
    for (const auto& [title, switchArg] :
         {std::pair{kScramble, "/encrypt"}, std::pair{kRestore, "/decrypt"}}) {
        for (const std::string& name : HardNames()) {
            WriteText(files_ / name, "x");
            ProcessOptions options = options_;
            options.workingDirectory = files_.path();
            options.env["PWD"] = "/";  // a stale value from the file manager's own start
            const size_t before = RecordedCalls(record_).size();
            const ProcessRun run = RunProcess({Scripts() + "/" + title, name}, options);
            ASSERT_EQ(run.exitCode, 0) << run.err;
            const auto calls = RecordedCalls(record_);
            ASSERT_EQ(calls.size(), before + 1) << name;
            EXPECT_EQ(calls.back(), (std::vector<std::string>{switchArg, files_ / name})) << title;
        }
    }
    // Several selected files: one varnok each, in turn.
    WriteText(files_ / "b", "x");
    ProcessOptions options = options_;
    options.workingDirectory = files_.path();
    const size_t before = RecordedCalls(record_).size();
    ASSERT_EQ(
        RunProcess({Scripts() + "/" + kScramble, "plain.mkv", files_ / "b"}, options).exitCode, 0);
    const auto calls = RecordedCalls(record_);
    ASSERT_EQ(calls.size(), before + 2);
    EXPECT_EQ(calls[before], (std::vector<std::string>{"/encrypt", files_ / "plain.mkv"}));
    EXPECT_EQ(calls[before + 1], (std::vector<std::string>{"/encrypt", files_ / "b"}));
}

// The command line Thunar runs for one selected file: in the action's command, %f becomes
// g_shell_quote(path) and %% a '%' (Thunar's other fields name other things and are not used).
std::string ThunarCommandLine(const std::string& command, const std::string& path) {
    std::string line;
    for (size_t i = 0; i < command.size(); ++i) {
        if (command[i] != '%' || i + 1 == command.size()) {
            line += command[i];
        } else if (command[++i] == 'f') {
            gchar* quoted = g_shell_quote(path.c_str());
            line += quoted;
            g_free(quoted);
        } else if (command[i] == '%') {
            line += '%';
        } else {
            line += std::string("%") + command[i] + "(a field Varnok does not use)";
        }
    }
    return line;
}

// Thunar expands the command's fields and runs it with /bin/sh -c, also when the command's
// script lies under a data folder whose path holds a '%' (it must be written "%%").
TEST_F(UserActions, ThunarCommandsPassEachPathAsOneArgument) {
    for (const char* dataHome : {"", "data %f 100%"}) {
        SCOPED_TRACE(std::string("data folder: ") + dataHome);
        if (*dataHome) {
            options_.env["XDG_DATA_HOME"] = home_ / dataHome;
            fs::remove(Uca());
        }
        ASSERT_EQ(Run("install").exitCode, 0);
        const std::string uca = ReadText(Uca());
        for (const auto& [id, switchArg] :
             {std::pair{"varnok-scramble", "/encrypt"}, std::pair{"varnok-restore", "/decrypt"}}) {
            const size_t at = uca.find(std::string("<unique-id>") + id + "</unique-id>");
            ASSERT_NE(at, std::string::npos);
            const size_t begin = uca.find("<command>", at) + 9;
            // The element's text as Thunar reads it (entities replaced).
            const std::string raw = uca.substr(begin, uca.find("</command>", begin) - begin);
            std::string text;
            for (size_t i = 0; i < raw.size(); ++i) {
                if (raw.compare(i, 5, "&amp;") == 0) {
                    text += '&';
                    i += 4;
                } else if (raw.compare(i, 4, "&lt;") == 0) {
                    text += '<';
                    i += 3;
                } else if (raw.compare(i, 4, "&gt;") == 0) {
                    text += '>';
                    i += 3;
                } else
                    text += raw[i];
            }
            for (const std::string& name : HardNames()) {
                const std::string path = files_ / name;
                WriteText(path, "x");
                const std::string line = ThunarCommandLine(text, path);
                const size_t before = RecordedCalls(record_).size();
                const ProcessRun run = RunProcess({"/bin/sh", "-c", line}, options_);
                ASSERT_EQ(run.exitCode, 0) << line << run.err;
                const auto calls = RecordedCalls(record_);
                ASSERT_EQ(calls.size(), before + 1) << name;
                EXPECT_EQ(calls.back(), (std::vector<std::string>{switchArg, path})) << id;
            }
        }
    }
}

// The package purged before "varnok-user-actions uninstall": the first command the user picks
// says so and takes every command of Varnok's out of the user's files, leaving them as they were
// before the install, in both file managers; with notify-send on PATH the message goes there.
TEST_F(UserActions, CommandsRemoveThemselvesOnceVarnokIsGone) {
    struct Case {
        const char* what;
        bool thunar;  // run the Thunar command, else the GNOME Files script
        bool notifySend;
    };
    const Case cases[] = {{"GNOME Files script", false, false},
                          {"Thunar command", true, false},
                          {"GNOME Files script with notify-send", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(home_.path());
        fs::create_directories(home_.path());
        WriteText(Scripts() + "/Compress", "#!/bin/sh\ntar czf x.tgz \"$@\"\n", 0755);
        WriteText(Uca(), kUserUca, 0600);
        const auto before = Snapshot(home_.path());
        WriteRecordingVarnok(bin_ / "varnok");
        ASSERT_EQ(Run("install").exitCode, 0);
        fs::remove(bin_ / "varnok");

        // Only the tools every Debian system has, and a recording notify-send where asked.
        TempDir tools;
        ProcessOptions options = options_;
        options.env["PATH"] = tools.path() + ":/usr/bin:/bin";
        if (c.notifySend) {
            WriteText(tools / "notify-send",
                      "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$VARNOK_TEST_RECORD.notify\"\n", 0755);
        }
        WriteText(files_ / "a.mkv", "x");
        ProcessRun run;
        if (c.thunar) {
            const std::string uca = ReadText(Uca());
            const size_t begin =
                uca.find("<command>", uca.find("<unique-id>varnok-scramble</unique-id>")) + 9;
            const std::string command = uca.substr(begin, uca.find("</command>", begin) - begin);
            const size_t field = command.find("%f");
            ASSERT_NE(field, std::string::npos);
            run = RunProcess(
                {"/bin/sh", "-c", command.substr(0, field) + "'" + (files_ / "a.mkv") + "'"},
                options);
        } else {
            options.workingDirectory = files_.path();
            run = RunProcess({Scripts() + "/" + kScramble, "a.mkv"}, options);
        }
        EXPECT_EQ(run.exitCode, 0) << run.err;
        const std::string message = "Varnok is no longer installed (" + (bin_ / "varnok") +
                                    "); its right-click commands were removed.\n";
        if (c.notifySend) {
            EXPECT_EQ(run.err, "");
            EXPECT_EQ(ReadText(record_ + ".notify"),
                      "--app-name=Varnok\n--icon=dialog-information\nVarnok\n" + message);
        } else {
            EXPECT_EQ(run.err, message);
        }
        EXPECT_EQ(Snapshot(home_.path()), before);
        EXPECT_TRUE(RecordedCalls(record_).empty());
        // Nothing is left to take out.
        EXPECT_EQ(Run("uninstall").exitCode, 0);
        EXPECT_EQ(Snapshot(home_.path()), before);
    }
}

// A file manager loads Varnok's extension when it is in a data folder and the file manager's
// loader (nautilus-python, thunarx-python) is installed.
TEST(MenuExtensions, AreActiveWithTheExtensionAndItsLoader) {
    const struct {
        const char* extension;
        const char* loaderFile;
        const char* loader;
        const char* otherLoader;
    } cases[] = {
        {integration::kNautilusExtension,
         "lib/x86_64-linux-gnu/nautilus/extensions-4/libnautilus-python.so",
         "lib/*/nautilus/extensions-4/libnautilus-python.so", "lib/*/nautilus/extensions-3/*.so"},
        {integration::kThunarExtension, "lib/x86_64-linux-gnu/thunarx-3/thunarx-python.so",
         "lib/*/thunarx-3/thunarx-python.so", "lib/*/thunarx-2/thunarx-python.so"},
    };
    for (const auto& c : cases) {
        TempDir root;
        WriteText(root / (std::string("share2/") + c.extension), "");
        WriteText(root / c.loaderFile, "");
        const std::vector<std::string> data = {root / "share1", root / "share2"};
        const std::vector<std::string> loader = {root / c.loader};
        EXPECT_TRUE(integration::MenuExtensionActive(data, c.extension, loader)) << c.extension;
        EXPECT_FALSE(integration::MenuExtensionActive({root / "share1"}, c.extension, loader));
        EXPECT_FALSE(integration::MenuExtensionActive(data, c.extension, {root / c.otherLoader}));
    }
    EXPECT_FALSE(integration::MenuExtensionActive({"/"}, integration::kThunarExtension, {"/*"}));
    EXPECT_EQ(integration::SearchPath("/a:relative::/b/c:"),
              (std::vector<std::string>{"/a", "/b/c"}));
}

// With the extension active, install puts no scripts in GNOME Files' folder and takes out those
// of an earlier install (they would show the commands a second time), keeping the user's own.
TEST_F(UserActions, NoScriptsWhereGnomeFilesHasTheExtension) {
    ASSERT_EQ(Run("install").exitCode, 0);
    ASSERT_TRUE(fs::exists(Scripts() + "/" + kScramble));
    const std::string mine = "#!/bin/sh\necho my own restore\n";
    fs::remove(Scripts() + "/" + kRestore);
    WriteText(Scripts() + "/" + kRestore, mine, 0755);

    integration::UserActionPlaces places = Places();
    places.nautilusExtensionActive = true;
    const ProcessRun install = InstallHere(places);
    EXPECT_EQ(install.exitCode, 0) << install.err;
    EXPECT_FALSE(fs::exists(Scripts() + "/" + kScramble));
    EXPECT_EQ(ReadText(Scripts() + "/" + kRestore), mine);
    EXPECT_NE(install.out.find("system-wide extension"), std::string::npos);
    EXPECT_NE(ReadText(Uca()).find("<unique-id>varnok-restore</unique-id>"), std::string::npos);
}

// With Thunar's extension active, install adds no custom actions to Thunar and takes out those of
// an earlier install (they would show the commands a second time, "Varnok로 변조" on .vnv files
// too), keeping the user's own.
TEST_F(UserActions, NoThunarActionsWhereThunarHasTheExtension) {
    fs::create_directories(fs::path(Uca()).parent_path());
    WriteText(Uca(), kUserUca);
    ASSERT_EQ(Run("install").exitCode, 0);
    ASSERT_NE(ReadText(Uca()).find("<unique-id>varnok-scramble</unique-id>"), std::string::npos);

    integration::UserActionPlaces places = Places();
    places.thunarExtensionActive = true;
    const ProcessRun install = InstallHere(places);
    EXPECT_EQ(install.exitCode, 0) << install.err;
    EXPECT_EQ(ReadText(Uca()), kUserUca);
    EXPECT_NE(install.out.find("Thunar has the commands from the system-wide extension"),
              std::string::npos);
    EXPECT_TRUE(fs::exists(Scripts() + "/" + kScramble));
}

}  // namespace
}  // namespace varnok::test
