// Paints a window at most once a screen frame while its batch runs. The worker changes a row,
// the counter and the bar for every file; painting after each change would cost the
// user-interface thread more than a small file's job takes, and the worker would wait for it at
// every file. While the limiter runs, a request to paint the window that comes within a frame
// of the last paint is held back, and the window is painted at the next frame with everything
// that changed meanwhile.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

class QWidget;

namespace varnok {

class FrameLimiter final : public QObject {
    Q_OBJECT
public:
    // A screen frame: about 60 a second.
    static constexpr int kFrameMilliseconds = 16;

    explicit FrameLimiter(QWidget* window);

    void Start();
    // Paints what was held back, and the window paints itself at once again.
    void Stop();
    bool Running() const { return m_running; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void RequestPaint();

    QWidget* m_window;
    bool m_running = false;
    QElapsedTimer m_sinceFrame;  // since the last paint let through
    QTimer m_nextFrame;          // armed while a paint is held back
};

}  // namespace varnok
