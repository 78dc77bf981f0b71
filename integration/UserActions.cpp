/*
 * Puts right-click commands into the user's own Nautilus and Thunar files and takes them out
 * again. One table of commands feeds both file managers, and what is installed for either calls a
 * single generated shell script that knows where varnok is. Installing therefore writes that
 * script first, while uninstalling removes it last and only if the earlier steps succeeded.
 * Scripts are recognised as Varnok's by a marker line, Thunar actions by their unique ids, and
 * both checks come before anything is changed.
 */
#include "UserActions.h"

#include <glob.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "FileWrite.h"
#include "ShellQuote.h"
#include "ThunarActions.h"

namespace varnok::integration {

// IsManagedScript and the grep in the generated command script both look for this exact line. With
// another text, scripts already on disk would count as the user's own and be neither updated nor
// removed.
const char kManagedMarker[] = "# varnok-user-actions: managed";
const char kNautilusExtension[] = "nautilus-python/extensions/varnok_nautilus.py";
const char kThunarExtension[] = "thunarx-python/extensions/varnok_thunar.py";

namespace {

// The title becomes a file name, so it cannot hold a slash, and RemoveScripts finds a script only
// under its present title. thunarId goes unescaped into the grep and awk patterns of
// CommandScript, so it must stay free of quotes and pattern characters.
struct Command {
    const char* title;      // the menu text, also the Nautilus script's file name
    const char* switchArg;  // varnok's switch
    const char* thunarId;   // the unique id of the Thunar action
    const char* description;
    const char* patterns;  // which names Thunar offers the command for
};

// "Varnok로 복원" belongs to .vnv files, matched in every case as Varnok matches the extension
// (Thunar's patterns know only * and ?). Thunar cannot leave one extension out, so "Varnok로 변조"
// is offered on every file.
const Command kCommands[] = {
    {"Varnok로 변조", "/encrypt", "varnok-scramble", "기본 키로 이 파일을 덮어쓰기 변조합니다",
     "*"},
    {"Varnok로 복원", "/decrypt", "varnok-restore", "기본 키로 이 변조 파일을 덮어쓰기 복원합니다",
     "*.vnv;*.vnV;*.vNv;*.vNV;*.Vnv;*.VnV;*.VNv;*.VNV"},
};

// An unset, empty or relative value gives the fallback: XDG_DATA_HOME=data counts as if it were
// not set.
std::string EnvOr(const char* name, const std::string& fallback) {
    const char* value = std::getenv(name);
    // The base-directory rules ignore relative paths.
    if (value != nullptr && value[0] == '/') return value;
    return fallback;
}

// HOME wins over the password database when it is absolute. getpwuid returns null for a user id
// without an entry, so both pointers are checked before a string is built from them.
std::string HomeDirectory() {
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') return home;
    const passwd* entry = getpwuid(getuid());
    return entry != nullptr && entry->pw_dir != nullptr ? entry->pw_dir : "/";
}

// lstat does not follow links, so a dangling link still counts as existing and its name is not
// taken for a free one.
bool Exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// A file that cannot be read counts as not managed, which makes the callers keep it. The newlines
// on both sides demand a whole line with another line before it; both generated scripts start with
// "#!/bin/sh", so their marker qualifies.
bool IsManagedScript(const std::string& path) {
    std::string content, error;
    if (!ReadWholeFile(path, content, error)) return false;
    return content.find(std::string("\n") + kManagedMarker + "\n") != std::string::npos;
}

// Thunar replaces %f, %F, %d … anywhere in the command, so a '%' in the script's path is doubled.
std::string ThunarCommand(const std::string& commandScript, const char* switchArg) {
    std::string command;
    // Quoting comes first and doubling second, over the quoted text: /home/a/50%/x reaches Thunar
    // with 50%% and runs with 50%. The "%f" is appended after the loop, so its own '%' stays
    // single and Thunar puts the file there.
    for (const char c : ShellQuote(commandScript)) {
        command += c;
        if (c == '%') command += '%';
    }
    return command + " " + switchArg + " %f";
}

std::string ThunarAdditions(const std::string& commandScript) {
    std::string additions;
    for (const Command& command : kCommands) {
        ThunarAction action;
        action.uniqueId = command.thunarId;
        action.name = command.title;
        action.icon = "varnok";
        action.command = ThunarCommand(commandScript, command.switchArg);
        action.description = command.description;
        action.patterns = command.patterns;
        additions += RenderThunarAction(action);
    }
    return additions;
}

// EditThunarDocument gets these ids on install as well as on removal, so that the actions of an
// earlier run can be told from the user's.
std::vector<std::string> ThunarIds() {
    std::vector<std::string> ids;
    for (const Command& command : kCommands) ids.push_back(command.thunarId);
    return ids;
}

// "/a/b/c" gives "/a/b". The path needs a slash after its first character: "/a" would give an
// empty string, and a path without any slash comes back whole.
std::string ParentOf(const std::string& path) { return path.substr(0, path.rfind('/')); }

void Report(std::FILE* out, const char* what, const std::string& path) {
    std::fprintf(out, "%-10s %s\n", what, path.c_str());
}

// Puts one Nautilus script in place. Returns false when the user's own file holds its name.
bool InstallScript(const std::string& folder, const Command& command,
                   const std::string& commandScript, std::FILE* out, std::FILE* err) {
    const std::string path = folder + "/" + command.title;
    const std::string script = NautilusScript(command.title, command.switchArg, commandScript);
    std::string error;
    // Ownership is settled before anything is written, so a user's file of this name is neither
    // replaced nor has its mode changed.
    if (Exists(path)) {
        if (!IsManagedScript(path)) {
            std::fprintf(err,
                         "varnok-user-actions: %s is not Varnok's; it was kept and Varnok's "
                         "\"%s\" was not added to GNOME Files\n",
                         path.c_str(), command.title);
            return false;
        }
        std::string current;
        // Equal bytes end the work here, which is what makes a second run report "unchanged". If
        // the read fails, the script is written anew.
        if (ReadWholeFile(path, current, error) && current == script) {
            Report(out, "unchanged", path);
            return true;
        }
    }
    // The script is written only if the folder could be made; whichever step fails leaves its
    // reason in error.
    if (!MakeDirectories(folder, error) || !ReplaceFileContent(path, script, 0755, error)) {
        std::fprintf(err, "varnok-user-actions: %s\n", error.c_str());
        return false;
    }
    // An existing script of ours keeps its mode through the rewrite; it must stay executable.
    struct stat st;
    // Only the owner's execute bit is tested. The mask 07777 drops the file type bits from
    // st_mode, and the OR keeps the permissions already there: 0664 becomes 0775.
    if (stat(path.c_str(), &st) == 0 && (st.st_mode & 0100) == 0)
        chmod(path.c_str(), (st.st_mode & 07777) | 0755);
    Report(out, "installed", path);
    return true;
}

// Takes Varnok's Nautilus scripts out of `folder`, keeping a file of the user's of the same name.
bool RemoveScripts(const std::string& folder, std::FILE* out, std::FILE* err) {
    // Only a failed unlink turns this false. A missing script and a kept file of the user's both
    // count as done, and a failure does not stop the loop from trying the next script.
    bool complete = true;
    for (const Command& command : kCommands) {
        const std::string path = folder + "/" + command.title;
        if (!Exists(path)) continue;
        if (!IsManagedScript(path)) {
            Report(out, "kept", path + " (not Varnok's)");
            continue;
        }
        if (unlink(path.c_str()) != 0) {
            std::fprintf(err, "varnok-user-actions: cannot remove %s: %s\n", path.c_str(),
                         std::strerror(errno));
            complete = false;
            continue;
        }
        Report(out, "removed", path);
    }
    return complete;
}

// The document Thunar reads today for this user: the user's file, or else the first system-wide
// default (which stops being read once the user has a file of their own, so it is carried over).
bool CurrentThunarDocument(const UserActionPlaces& places, std::string& document,
                           std::string& error) {
    // Existence decides, not readability. If the user's file is there but cannot be read, the
    // result is a failure and not the system default, which the caller would otherwise write over
    // that file.
    if (Exists(places.thunarActions)) return ReadWholeFile(places.thunarActions, document, error);
    // The order of the list is the priority. A default that cannot be read or parsed is passed
    // over, and its error is dropped because a later one or the empty document can still serve.
    for (const std::string& system : places.thunarSystemActions) {
        std::string content, ignored;
        ThunarLayout layout;
        if (ReadWholeFile(system, content, ignored) &&
            ParseThunarLayout(content, layout, ignored)) {
            document = content;
            return true;
        }
    }
    document = EmptyThunarDocument();
    return true;
}

// Takes the whole document as text and writes the whole edited text back. Empty additions mean
// that Varnok's actions are only taken out.
bool EditThunarFile(const UserActionPlaces& places, const std::string& document,
                    std::string_view additions, std::FILE* out, std::FILE* err) {
    std::string edited, error;
    // A document that cannot be edited ends here, before any write, so the user's file keeps its
    // content.
    if (!EditThunarDocument(document, ThunarIds(), additions, edited, error)) {
        std::fprintf(err,
                     "varnok-user-actions: %s is not a custom-actions file Varnok can read (%s); "
                     "it was left as it is\n",
                     places.thunarActions.c_str(), error.c_str());
        return false;
    }
    // Equal text alone is not enough: the document may have come from a system-wide default or
    // from EmptyThunarDocument, and then the user's file still has to be created.
    if (Exists(places.thunarActions) && edited == document) {
        Report(out, "unchanged", places.thunarActions);
        return true;
    }
    if (!MakeDirectories(ParentOf(places.thunarActions), error) ||
        !ReplaceFileContent(places.thunarActions, edited, 0644, error)) {
        std::fprintf(err, "varnok-user-actions: %s\n", error.c_str());
        return false;
    }
    Report(out, additions.empty() ? "updated" : "installed", places.thunarActions);
    return true;
}

}  // namespace

// Only computes paths and looks for the extensions; it creates nothing. The two flags it sets
// decide in InstallUserActions whether a file manager gets per-user entries or has old ones
// removed.
UserActionPlaces PlacesFromEnvironment() {
    const std::string home = HomeDirectory();
    UserActionPlaces places;
    const std::string dataHome = EnvOr("XDG_DATA_HOME", home + "/.local/share");
    places.commandScript = dataHome + "/varnok/varnok-command";
    places.nautilusScripts = dataHome + "/nautilus/scripts";
    places.thunarActions = EnvOr("XDG_CONFIG_HOME", home + "/.config") + "/Thunar/uca.xml";
    // Unset and empty both select the default list. Only these system folders are searched for the
    // extensions, not the user's own data folder.
    const char* dataDirs = std::getenv("XDG_DATA_DIRS");
    const std::vector<std::string> systemData = SearchPath(
        dataDirs != nullptr && dataDirs[0] != '\0' ? dataDirs : "/usr/local/share:/usr/share");
    // The '*' in the first pattern stands for a folder per architecture, such as x86_64-linux-gnu;
    // the second covers systems without that level.
    places.nautilusExtensionActive =
        MenuExtensionActive(systemData, kNautilusExtension,
                            {"/usr/lib/*/nautilus/extensions-4/libnautilus-python.so",
                             "/usr/lib/nautilus/extensions-4/libnautilus-python.so"});
    places.thunarExtensionActive = MenuExtensionActive(
        systemData, kThunarExtension,
        {"/usr/lib/*/thunarx-3/thunarx-python.so", "/usr/lib/thunarx-3/thunarx-python.so"});
    const char* configDirs = std::getenv("XDG_CONFIG_DIRS");
    const std::string dirs =
        configDirs != nullptr && configDirs[0] != '\0' ? configDirs : "/etc/xdg";
    for (const std::string& dir : SearchPath(dirs))
        places.thunarSystemActions.push_back(dir + "/Thunar/uca.xml");
    return places;
}

// Cuts at each colon and drops what is empty or relative: "/a::b:/c" gives "/a" and "/c". An empty
// string gives an empty list.
std::vector<std::string> SearchPath(const std::string& dirs) {
    std::vector<std::string> list;
    size_t start = 0;
    // With "<=" a trailing colon is followed by one more round where start equals the size; substr
    // allows that and returns an empty piece, which is dropped.
    while (start <= dirs.size()) {
        const size_t colon = dirs.find(':', start);
        const std::string dir =
            dirs.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
        // The base-directory rules ignore relative paths.
        if (!dir.empty() && dir[0] == '/') list.push_back(dir);
        if (colon == std::string::npos) break;
        start = colon + 1;
    }
    return list;
}

// Both halves are needed, since an extension file does nothing without the library that loads it.
// One readable extension in one folder and one match for one pattern are enough.
bool MenuExtensionActive(const std::vector<std::string>& dataDirs, const char* extension,
                         const std::vector<std::string>& loaders) {
    bool found = false;
    for (const std::string& dir : dataDirs) {
        found = found || access((dir + "/" + extension).c_str(), R_OK) == 0;
    }
    if (!found) return false;
    for (const std::string& pattern : loaders) {
        // This found hides the bool above. It starts zeroed so that globfree can be called after a
        // failed glob too, and the answer is taken before globfree releases the matches.
        glob_t found{};
        const bool any = glob(pattern.c_str(), 0, nullptr, &found) == 0 && found.gl_pathc > 0;
        globfree(&found);
        if (any) return true;
    }
    return false;
}

// Paths enter the script through ShellQuote as variables and are used inside double quotes, so
// spaces in them do not split a word. Since they are fixed at this moment, another varnokPath or
// other places give another text, which InstallUserActions sees as a change and writes.
std::string CommandScript(const UserActionPlaces& places, const std::string& varnokPath) {
    // Joins the ids into "varnok-scramble|varnok-restore", the alternatives inside the parentheses
    // of the grep and awk patterns.
    std::string ids;
    for (const Command& command : kCommands)
        ids += std::string(ids.empty() ? "" : "|") + command.thunarId;
    // While varnok is executable, the script runs it per file and exits 0 whatever varnok
    // returned. Otherwise it cleans up. awk holds back the lines from <action> to </action> and
    // prints them unless one is a unique-id line of Varnok's; an action left open is printed at
    // the end. The result goes to a temporary file, and "&&" lets it overwrite uca.xml only if awk
    // succeeded. Writing with cat keeps the same file, where a rename would replace a link. The
    // script deletes itself last.
    return "#!/bin/sh\n"
           "# Runs Varnok's right-click commands for GNOME Files and Thunar: varnok-command SWITCH "
           "FILE...\n"
           "# Written by varnok-user-actions, which removes it again.\n" +
           std::string(kManagedMarker) +
           "\n"
           "varnok=" +
           ShellQuote(varnokPath) +
           "\n"
           "scripts=" +
           ShellQuote(places.nautilusScripts) +
           "\n"
           "uca=" +
           ShellQuote(places.thunarActions) +
           "\n"
           "switch=$1\n"
           "shift\n"
           "if [ -x \"$varnok\" ]; then\n"
           "  # GNOME Files starts a script in the folder it shows, with the selected files' "
           "names\n"
           "  # relative to that folder; each becomes a full path and goes to Varnok on its own.\n"
           "  for name in \"$@\"; do\n"
           "    case $name in\n"
           "      /*) path=$name ;;\n"
           "      *) path=$PWD/$name ;;\n"
           "    esac\n"
           "    \"$varnok\" \"$switch\" \"$path\"\n"
           "  done\n"
           "  exit 0\n"
           "fi\n"
           "# Varnok was removed: its commands go too, so none is left in a menu doing nothing.\n"
           "message=\"Varnok is no longer installed ($varnok); its right-click commands were "
           "removed.\"\n"
           "if command -v notify-send >/dev/null 2>&1; then\n"
           "  notify-send --app-name=Varnok --icon=dialog-information Varnok \"$message\" || "
           "printf '%s\\n' \"$message\" >&2\n"
           "else\n"
           "  printf '%s\\n' \"$message\" >&2\n"
           "fi\n"
           "for script in \"$scripts\"/*; do\n"
           "  [ -f \"$script\" ] && grep -qxF '" +
           kManagedMarker +
           "' \"$script\" && rm -f \"$script\"\n"
           "done\n"
           "# Thunar's actions of Varnok's, each an <action> element on lines of its own as "
           "written, go\n"
           "# with their lines; everything else in the file stays byte for byte, and a link stays "
           "a link.\n"
           "if [ -f \"$uca\" ] && grep -qE '<unique-id>(" +
           ids +
           ")</unique-id>' \"$uca\"; then\n"
           "  kept=$(mktemp) &&\n"
           "    awk '\n"
           "      $0 == \"<action>\" { held = $0 \"\\n\"; holding = 1; ours = 0; next }\n"
           "      holding { held = held $0 \"\\n\"\n"
           "                if ($0 ~ /^\\t<unique-id>(" +
           ids +
           ")<\\/unique-id>$/) ours = 1\n"
           "                if ($0 == \"</action>\") { if (!ours) printf \"%s\", held; holding = 0 "
           "}\n"
           "                next }\n"
           "      { print }\n"
           "      END { if (holding) printf \"%s\", held }' \"$uca\" > \"$kept\" &&\n"
           "    cat \"$kept\" > \"$uca\"\n"
           "  rm -f \"$kept\"\n"
           "fi\n"
           "rm -f \"$0\"\n"
           "rmdir \"${0%/*}\" 2>/dev/null\n"
           "exit 0\n";
}

// exec keeps the working folder, which the command script needs to complete relative names, and
// "$@" hands on each name as one argument. Only commandScript is quoted: switchArg must be a plain
// word, and title, which lands in a shell comment, must hold no line break.
std::string NautilusScript(const std::string& title, const std::string& switchArg,
                           const std::string& commandScript) {
    return "#!/bin/sh\n"
           "# " +
           title +
           ": a GNOME Files script of Varnok's. \"varnok-user-actions uninstall\"\n"
           "# removes it; edit it and it becomes yours (remove the next line).\n" +
           kManagedMarker +
           "\n"
           "exec " +
           ShellQuote(commandScript) + " " + switchArg + " \"$@\"\n";
}

// If the command script cannot be written, nothing else is tried, because each entry would call a
// script that is not there. Later failures are only noted in complete, so trouble with one file
// manager does not keep the other from being set up.
int InstallUserActions(const UserActionPlaces& places, const std::string& varnokPath,
                       std::FILE* out, std::FILE* err) {
    std::string error, current;
    const std::string commandScript = CommandScript(places, varnokPath);
    // A first install arrives here with no file to read; the failed read then leads to the branch
    // that writes it.
    if (ReadWholeFile(places.commandScript, current, error) && current == commandScript) {
        Report(out, "unchanged", places.commandScript);
    } else if (!MakeDirectories(ParentOf(places.commandScript), error) ||
               !ReplaceFileContent(places.commandScript, commandScript, 0755, error)) {
        std::fprintf(err, "varnok-user-actions: %s\n", error.c_str());
        return 1;
    } else {
        Report(out, "installed", places.commandScript);
    }
    bool complete = true;
    if (places.nautilusExtensionActive) {
        // GNOME Files has the commands at the top level of its menu already; scripts of an
        // earlier install would show them a second time, under Scripts.
        std::fprintf(out,
                     "GNOME Files has the commands from the system-wide extension; no scripts are "
                     "needed.\n");
        complete = RemoveScripts(places.nautilusScripts, out, err);
    } else {
        for (const Command& command : kCommands) {
            // The call stands left of "&&" on purpose: with complete first, a failure for one
            // command would skip the next.
            complete =
                InstallScript(places.nautilusScripts, command, places.commandScript, out, err) &&
                complete;
        }
    }
    std::string document;
    if (places.thunarExtensionActive) {
        // Thunar has the commands from the extension, each only for its files; actions of an
        // earlier install would show them a second time.
        std::fprintf(out,
                     "Thunar has the commands from the system-wide extension; no custom actions "
                     "are needed.\n");
        // Without a file of the user's there is nothing to take out, and none is created.
        if (Exists(places.thunarActions)) {
            if (!ReadWholeFile(places.thunarActions, document, error)) {
                std::fprintf(err, "varnok-user-actions: %s\n", error.c_str());
                complete = false;
            } else {
                complete = EditThunarFile(places, document, "", out, err) && complete;
            }
        }
    } else if (!CurrentThunarDocument(places, document, error)) {
        // Reached when the user's own file exists but cannot be read; it is left untouched.
        std::fprintf(err, "varnok-user-actions: %s\n", error.c_str());
        complete = false;
    } else {
        complete =
            EditThunarFile(places, document, ThunarAdditions(places.commandScript), out, err) &&
            complete;
    }
    if (!places.nautilusExtensionActive)
        std::fprintf(out, "GNOME Files shows the scripts under Scripts at once. ");
    std::fprintf(
        out,
        "Thunar reads its custom actions when it starts (\"thunar -q\" ends a running one).\n");
    return complete ? 0 : 1;
}

// Ignores the two extension flags, so entries of an earlier install go even if an extension serves
// the menu now. If a script or action could not be removed, the command script stays, since that
// entry still calls it. A user's file that was kept does not count as a failure.
int UninstallUserActions(const UserActionPlaces& places, std::FILE* out, std::FILE* err) {
    bool complete = RemoveScripts(places.nautilusScripts, out, err);
    if (Exists(places.thunarActions)) {
        std::string document, error;
        if (!ReadWholeFile(places.thunarActions, document, error)) {
            std::fprintf(err, "varnok-user-actions: %s\n", error.c_str());
            complete = false;
        } else {
            complete = EditThunarFile(places, document, "", out, err) && complete;
        }
    }
    // The command script goes last, once nothing calls it any more.
    if (complete && Exists(places.commandScript)) {
        if (unlink(places.commandScript.c_str()) != 0) {
            std::fprintf(err, "varnok-user-actions: cannot remove %s: %s\n",
                         places.commandScript.c_str(), std::strerror(errno));
            return 1;
        }
        rmdir(ParentOf(places.commandScript).c_str());  // only when empty
        Report(out, "removed", places.commandScript);
    }
    return complete ? 0 : 1;
}

}  // namespace varnok::integration
