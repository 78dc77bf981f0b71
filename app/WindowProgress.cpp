/*
 * Carries a job's reports to its window through blocking calls, dropping positions that need not
 * be shown.
 */
#include "WindowProgress.h"

#include <QString>

#include "MessageBoxes.h"
#include "UiThreadCall.h"

namespace varnok {

namespace {
constexpr std::chrono::milliseconds kFrame{16};
}  // namespace

void SetBarPosition(QProgressBar* bar, int position) {
    if (position < bar->minimum()) {
        bar->reset();
    } else {
        bar->setValue(position);
    }
}

void WindowProgress::SetPos(unsigned percent) {
    // Capped before the comparison, so 100 and 130 count as the same position.
    const int position = static_cast<int>(percent > 100 ? 100 : percent);
    if (position == m_nLastPos) return;
    const auto now = std::chrono::steady_clock::now();
    // A position dropped here changes neither field, so the next one is still measured against the
    // last one sent.
    if (position != 100 && now - m_lastSent < kFrame) return;
    m_nLastPos = position;
    m_lastSent = now;
    m_ui.Run([&] {
        if (m_runFirst) m_runFirst();
        SetBarPosition(m_bar, position);
    });
}

void WindowProgress::ShowMessage(const std::u16string& text) {
    const QString shown = QString::fromStdU16String(text);
    m_ui.Run([&] {
        if (m_runFirst) m_runFirst();
        m_boxes.Show(m_owner, shown);
    });
}

}  // namespace varnok
