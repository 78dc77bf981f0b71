#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace varnok::integration {

// GNOME Files (Nautilus) and Thunar read right-click commands only from the user's own files, so
// varnok-user-actions puts Varnok's two commands there for the user who runs it and takes them
// out again: two scripts in Nautilus's scripts folder and two actions in Thunar's uca.xml (each
// only where the file manager does not load Varnok's system-wide extension instead).
// Whatever the user already has stays as it is: a script of the same name that Varnok did not
// write is kept (and Varnok's is then not installed there), other actions are never touched,
// and running the installer again changes nothing.

// Where the per-user files are, from HOME and the XDG base-directory variables.
struct UserActionPlaces {
    std::string commandScript;                     // $XDG_DATA_HOME/varnok/varnok-command
    std::string nautilusScripts;                   // $XDG_DATA_HOME/nautilus/scripts
    std::string thunarActions;                     // $XDG_CONFIG_HOME/Thunar/uca.xml
    std::vector<std::string> thunarSystemActions;  // $XDG_CONFIG_DIRS/Thunar/uca.xml, in order
    // GNOME Files loads Varnok's system-wide extension: then no scripts are installed for it.
    bool nautilusExtensionActive = false;
    // Thunar loads Varnok's system-wide extension: then no custom actions are added to Thunar.
    bool thunarExtensionActive = false;
};
UserActionPlaces PlacesFromEnvironment();

// The line that marks a script as Varnok's own.
extern const char kManagedMarker[];

// The GNOME Files and Thunar extensions below a data folder, and whether the file manager loads
// one (`extension`): it is in one of `dataDirs` and its loader (nautilus-python, thunarx-python)
// is installed (a library matching one of the glob patterns `loaders`).
extern const char kNautilusExtension[];
extern const char kThunarExtension[];
bool MenuExtensionActive(const std::vector<std::string>& dataDirs, const char* extension,
                         const std::vector<std::string>& loaders);

// The absolute folders of a colon-separated list such as XDG_DATA_DIRS, in order.
std::vector<std::string> SearchPath(const std::string& dirs);

// The script every per-user command runs ("varnok-command SWITCH FILE..."): it calls varnok at
// `varnokPath` once per file, in turn. Once varnok is gone (the package purged before
// "varnok-user-actions uninstall"), it says so (notify-send where there is one, standard error
// otherwise) and takes Varnok's scripts, Thunar actions and itself out of the user's files, so no
// dead command is left in a menu.
std::string CommandScript(const UserActionPlaces& places, const std::string& varnokPath);

// The Nautilus script for one switch ("/encrypt" or "/decrypt"), handing its files to the
// command script at `commandScript`.
std::string NautilusScript(const std::string& title, const std::string& switchArg,
                           const std::string& commandScript);

// Installs the commands, calling varnok at `varnokPath`. Reports each file on `out` and
// problems on `err`. Returns 0 when every command is in place, 1 otherwise.
int InstallUserActions(const UserActionPlaces& places, const std::string& varnokPath,
                       std::FILE* out, std::FILE* err);

// Removes Varnok's commands and nothing else. Returns 0 when none is left, 1 otherwise.
int UninstallUserActions(const UserActionPlaces& places, std::FILE* out, std::FILE* err);

}  // namespace varnok::integration
