#include "FrameLimiter.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

namespace varnok {

FrameLimiter::FrameLimiter(QWidget* window) : QObject(window), m_window(window) {
    m_nextFrame.setSingleShot(true);
    m_nextFrame.setTimerType(Qt::PreciseTimer);
    connect(&m_nextFrame, &QTimer::timeout, this, &FrameLimiter::RequestPaint);
}

void FrameLimiter::Start() {
    if (m_running) return;
    m_running = true;
    m_sinceFrame.invalidate();
    m_window->installEventFilter(this);
}

void FrameLimiter::Stop() {
    if (!m_running) return;
    m_running = false;
    m_window->removeEventFilter(this);
    m_nextFrame.stop();
    RequestPaint();
}

void FrameLimiter::RequestPaint() {
    // A widget's window paints what is marked for painting when it gets this request; the
    // requests held back carried nothing else.
    QCoreApplication::postEvent(m_window, new QEvent(QEvent::UpdateRequest), Qt::LowEventPriority);
}

bool FrameLimiter::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_window || event->type() != QEvent::UpdateRequest) return false;
    const qint64 elapsed = m_sinceFrame.isValid() ? m_sinceFrame.elapsed() : kFrameMilliseconds;
    if (elapsed < kFrameMilliseconds) {
        if (!m_nextFrame.isActive())
            m_nextFrame.start(static_cast<int>(kFrameMilliseconds - elapsed));
        return true;  // held back until the next frame
    }
    m_sinceFrame.start();
    return false;
}

}  // namespace varnok
