/*
 * Collects row results from the worker under a lock and, on each timer tick or direct ShowNow(),
 * hands them over as one batch.
 */
#include "BatchReport.h"

#include <utility>

#include "FrameLimiter.h"

namespace varnok {

BatchReport::BatchReport(ShowFunction show, QObject* parent)
    : QObject(parent), m_show(std::move(show)) {
    m_frames.setInterval(FrameLimiter::kFrameMilliseconds);
    connect(&m_frames, &QTimer::timeout, this, &BatchReport::ShowNow);
}

void BatchReport::RowFinished(int row, RowOutcome outcome) {
    std::lock_guard lock(m_mutex);
    m_pending.finished.push_back({row, std::move(outcome)});
}

void BatchReport::RowStarted(int row) {
    std::lock_guard lock(m_mutex);
    // Overwrites: if rows 3 and 4 both begin between two showings, only 4 is reported.
    m_pending.started = row;
}

void BatchReport::Start() { m_frames.start(); }

// Does not flush: rows still pending stay unshown unless ShowNow() runs first.
void BatchReport::Stop() { m_frames.stop(); }

void BatchReport::ShowNow() {
    Pending taken;
    {
        std::lock_guard lock(m_mutex);
        // Emptying under the same lock hands each outcome over exactly once.
        taken = std::exchange(m_pending, {});
    }
    // Shown without the lock: the worker goes on adding meanwhile.
    if (!taken.finished.empty() || taken.started) m_show(taken);
}

}  // namespace varnok
