/*
 * Decides whether a window can be shown, and with which Qt platform, by briefly connecting to the
 * display server where one is needed. The platform named in the environment is sorted out first,
 * then Wayland is tried, then X, and the first that can be used wins. When none can, the choice
 * stays unavailable and carries a reason.
 */
#include "DisplayProbe.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QDir>
#include <QLibraryInfo>
#include <QStringList>
#include <cstdlib>
#include <cstring>

namespace varnok {

namespace {

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

bool XServerAnswers() {
    // xcb_connect returns an object even on failure, never null, so the error is asked of it and
    // it is disconnected either way.
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const bool ok = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return ok;
}

bool WaylandCompositorAnswers(const std::string& display) {
    std::string path = display;
    // A bare name such as wayland-0 is a socket in the runtime folder; an absolute path is used as
    // it is.
    if (path.empty() || path[0] != '/') {
        const std::string runtime = Env("XDG_RUNTIME_DIR");
        if (runtime.empty()) return false;
        path = runtime + "/" + display;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path and its closing zero must both fit: with the 108 bytes of Linux, 107 characters are
    // the most.
    if (path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return ok;
}

bool QtHasWaylandPlugin() {
    const QDir platforms(QLibraryInfo::path(QLibraryInfo::PluginsPath) + "/platforms");
    return !platforms.entryList({QStringLiteral("libqwayland*.so")}, QDir::Files).isEmpty();
}

}  // namespace

DisplayChoice ProbeDisplay() {
    DisplayChoice choice;
    const std::string named = Env("QT_QPA_PLATFORM");
    const std::string first = named.substr(0, named.find(';'));
    // For "wayland-egl:opt;xcb", first is "wayland-egl:opt" and firstName is "wayland-egl".
    const std::string firstName = first.substr(0, first.find(':'));
    if (firstName == "offscreen" || firstName == "minimal") {
        // Windows there are never seen: a message box would wait for a click forever.
        choice.reason = "QT_QPA_PLATFORM=" + named + " shows no window";
        return choice;
    }
    if (!firstName.empty() && firstName != "xcb" && firstName.rfind("wayland", 0) != 0) {
        choice.available = true;  // vnc, eglfs, linuxfb, ...: no display server to ask
        return choice;
    }

    const std::string wayland = Env("WAYLAND_DISPLAY");
    const std::string x11 = Env("DISPLAY");
    if (firstName != "xcb" && !wayland.empty() && WaylandCompositorAnswers(wayland) &&
        QtHasWaylandPlugin()) {
        choice.available = true;
        choice.platform = first.empty() ? "wayland" : first;
        return choice;
    }
    // Also reached when Wayland was named but could not be used; the platform then becomes xcb in
    // place of the one named.
    if (!x11.empty() && XServerAnswers()) {
        choice.available = true;
        choice.platform = firstName == "xcb" ? first : "xcb";
        return choice;
    }
    if (x11.empty() && wayland.empty()) {
        choice.reason = "no display (DISPLAY and WAYLAND_DISPLAY are not set)";
    } else if (!x11.empty()) {
        choice.reason = "cannot connect to the X display \"" + x11 + "\"";
    } else {
        choice.reason = "cannot use the Wayland display \"" + wayland + "\"";
    }
    return choice;
}

}  // namespace varnok
