#include "FrameOnScreen.h"

#include <QEvent>
#include <QMargins>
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
    // Asked of the native window, which reads the frame the window manager has just drawn (the
    // widget's own record of its frame may still be the one from before).
    QWindow* handle = m_window->windowHandle();
    const QMargins margins = handle->frameMargins();
    const QRect frame = handle->geometry().marginsAdded(margins);
    if (available.contains(frame)) return;
    // The window itself goes where its frame's corner is to be, moved by the frame's edges.
    handle->setPosition(CentredTopLeft(available, frame.size()) +
                        QPoint(margins.left(), margins.top()));
}

}  // namespace varnok
