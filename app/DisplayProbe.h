// Whether a window can be shown at all, decided before the toolkit starts: Qt ends the process
// when its platform cannot connect, so the program asks first and runs its text mode instead.
#pragma once

#include <string>

namespace varnok {

struct DisplayChoice {
    bool available = false;
    // The platform to start Qt with; empty: Qt's own choice (QT_QPA_PLATFORM as the user set it).
    std::string platform;
    // Why there is no display, for the message of the main window's refusal.
    std::string reason;
};

// Looks at QT_QPA_PLATFORM, WAYLAND_DISPLAY and DISPLAY and tries the connection:
//   - offscreen and minimal show no window, so they count as no display;
//   - another platform the user named that needs no display server (vnc, eglfs) is taken;
//   - a Wayland compositor is taken when its socket answers and Qt's Wayland plugin is there;
//   - an X server is taken when a connection to it succeeds (authorisation included).
DisplayChoice ProbeDisplay();

}  // namespace varnok
