// The engine's reports, carried to a window: positions to its progress bar, the user message
// to a modal message box. Called on the job's thread; each report is carried out on the
// user-interface thread while the job waits.
#pragma once

#include <QProgressBar>
#include <QWidget>

#include "JobRecords.h"

namespace varnok {

class MessageBoxes;
class UiThreadCall;

// Sets a bar whose range starts at 1 to a position from 0 to 100: below the minimum the bar
// shows empty (QProgressBar ignores such a value, so the bar is reset instead).
void SetBarPosition(QProgressBar* bar, int position);

class WindowProgress final : public ProgressSink {
public:
    WindowProgress(UiThreadCall& ui, QProgressBar* bar, MessageBoxes& boxes, QWidget* owner)
        : m_ui(ui), m_bar(bar), m_boxes(boxes), m_owner(owner) {}

    // A position the bar already shows is not sent again.
    void SetPos(unsigned percent) override;
    void ShowMessage(const std::u16string& text) override;

    // The position the bar was last set to through this object or Reset().
    void Reset(int position) { m_nLastPos = position; }

private:
    UiThreadCall& m_ui;
    QProgressBar* m_bar;
    MessageBoxes& m_boxes;
    QWidget* m_owner;
    int m_nLastPos = -1;
};

}  // namespace varnok
