/*
 * Command line for installing or removing the per-user commands. It takes exactly one argument,
 * works out the paths from the environment and passes the work to InstallUserActions or
 * UninstallUserActions, whose result becomes the exit status. Only installing needs to find
 * varnok.
 */
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "UserActions.h"

#ifndef VARNOK_VERSION
#define VARNOK_VERSION "0.0.0"
#endif

namespace {

const char kUsage[] =
    "usage: varnok-user-actions <install|uninstall>\n"
    "\n"
    "Adds Varnok's right-click commands \"Varnok로 변조\" and \"Varnok로 복원\" to Thunar and\n"
    "GNOME Files (Nautilus) for the user who runs it, or removes them again. Those file\n"
    "managers read such commands only from the user's own files:\n"
    "  Thunar       two custom actions in ~/.config/Thunar/uca.xml\n"
    "  GNOME Files  two scripts in ~/.local/share/nautilus/scripts (menu Scripts), only\n"
    "               where GNOME Files does not load Varnok's extension (nautilus-python)\n"
    "Your own scripts and actions are kept as they are; running it again changes nothing.\n"
    "Once varnok is removed, the first of these commands used takes them all out.\n"
    "Dolphin, Nemo, PCManFM-Qt, Caja and GNOME Files with nautilus-python get the commands\n"
    "from the installed package itself.\n"
    "\n"
    "Exit status: 0 when done, 1 when a command could not be put in place or taken out,\n"
    "2 for a usage error.\n";

// varnok is installed in the same folder as this program.
std::string VarnokBesideThisProgram() {
    char self[PATH_MAX];
    // readlink adds no terminating zero, so one byte is held back for it. An error or an empty
    // result gives an empty string, which main reports as varnok not being there.
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return {};
    self[n] = '\0';
    std::string path(self);
    // The "+ 1" keeps the slash: /usr/bin/varnok-user-actions becomes /usr/bin/ and then
    // /usr/bin/varnok.
    return path.substr(0, path.rfind('/') + 1) + "varnok";
}

}  // namespace

int main(int argc, char** argv) {
    using namespace varnok::integration;
    // With no argument or more than one, command is empty, matches nothing below and ends in the
    // usage text with status 2.
    const std::string command = argc == 2 ? argv[1] : "";
    if (command == "--help" || command == "-h") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (command == "--version") {
        std::printf("varnok-user-actions %s\n", VARNOK_VERSION);
        return 0;
    }
    if (command == "install") {
        const std::string varnok = VarnokBesideThisProgram();
        // Checked before anything is written, because the path is stored in the command script,
        // which removes the commands when it finds no executable there.
        if (varnok.empty() || access(varnok.c_str(), X_OK) != 0) {
            std::fprintf(stderr,
                         "varnok-user-actions: varnok is not installed beside this program (%s)\n",
                         varnok.c_str());
            return 1;
        }
        return InstallUserActions(PlacesFromEnvironment(), varnok, stdout, stderr);
    }
    if (command == "uninstall")
        return UninstallUserActions(PlacesFromEnvironment(), stdout, stderr);
    std::fprintf(stderr, "%s", kUsage);
    return 2;
}
