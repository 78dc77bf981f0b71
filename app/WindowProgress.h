// The engine's reports, carried to a window: positions to its progress bar, the user message
// to a modal message box. Called on the job's thread; each report is carried out on the
// user-interface thread while the job waits.
#pragma once

#include <QProgressBar>
#include <QWidget>
#include <chrono>
#include <functional>
#include <utility>

#include "work/JobOption.h"

namespace varnok {

class MessageBoxes;
class UiThreadCall;

// Sets a bar to a position from 0 to 100 (the windows' bars run from 0 to 100). A position
// below the bar's minimum shows it empty (QProgressBar ignores such a value, so the bar is reset
// instead).
void SetBarPosition(QProgressBar* bar, int position);

class WindowProgress final : public ProgressSink {
public:
    WindowProgress(UiThreadCall& ui, QProgressBar* bar, MessageBoxes& boxes, QWidget* owner)
        : m_ui(ui), m_bar(bar), m_boxes(boxes), m_owner(owner) {}

    // A position the bar already shows is not sent again, and one that comes less than a
    // screen frame after the last one sent is left out (the next one shows the progress), so a
    // fast job does not wait for the user interface a hundred times; 100 is always sent.
    void SetPos(unsigned percent) override;
    void ShowMessage(const std::u16string& text) override;

    // The bar now shows `position` (a new file begins); its first position is sent at once.
    void Reset(int position) {
        m_nLastPos = position;
        m_lastSent = {};
    }

    // `task` runs on the user-interface thread at the start of every report carried there,
    // before the report itself (the main window shows the rows its worker has not shown yet).
    void RunFirst(std::function<void()> task) { m_runFirst = std::move(task); }

private:
    UiThreadCall& m_ui;
    QProgressBar* m_bar;
    MessageBoxes& m_boxes;
    QWidget* m_owner;
    std::function<void()> m_runFirst;
    int m_nLastPos = -1;
    std::chrono::steady_clock::time_point m_lastSent;
};

}  // namespace varnok
