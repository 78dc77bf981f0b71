#include "FrameOnScreen.h"

#include <QEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include "ScreenPlacement.h"

namespace varnok {

FrameOnScreen::FrameOnScreen(QWidget* window) : QObject(window), m_window(window) {
    if (QWindow* handle = window->windowHandle()) handle->installEventFilter(this);
}

bool FrameOnScreen::eventFilter(QObject* watched, QEvent* event) {
    // The first exposure follows the window manager's framing of the window.
    if (event->type() == QEvent::Expose && watched == m_window->windowHandle() &&
        m_window->windowHandle()->isExposed()) {
        watched->removeEventFilter(this);
        KeepOnScreen();
    }
    return false;
}

void FrameOnScreen::KeepOnScreen() {
    const QScreen* screen = m_window->screen();
    if (!screen) return;
    const QRect available = screen->availableGeometry();
    // Asked of the native window, which reads the frame the window manager has just drawn.
    const QRect frame = m_window->windowHandle()->frameGeometry();
    if (available.contains(frame)) return;
    // A top-level widget's position is its frame's.
    m_window->move(CentredTopLeft(available, frame.size()));
}

}  // namespace varnok
