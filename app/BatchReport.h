// What the batch worker has done that the window has not shown yet: the outcomes of the rows it
// finished, in order, and the row it began last.
//
// A small file's job takes less time than a call into the user-interface thread, and the window
// is painted only once a screen frame anyway, so the worker does not wait for the window between
// files: it adds each row to this report and goes on. While running, the report hands what has
// gathered to its `show` function on the user-interface thread once a frame; the window also
// has it shown at once before each call its worker makes into it (a progress position, a
// message, the end of the batch), so the counter and the rows are never behind the bar.
//
// Threads: the worker calls RowFinished() and RowStarted(); everything else runs on the
// user-interface thread, which the report lives on. The rows are guarded by the report's lock.
#pragma once

#include <QObject>
#include <QTimer>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

#include "RowOutcome.h"

namespace varnok {

class BatchReport final : public QObject {
public:
    struct FinishedRow {
        int row = 0;
        RowOutcome outcome;
    };
    struct Pending {
        std::vector<FinishedRow> finished;  // in the order the rows were finished
        // The row begun last: none of `finished` comes after it (it may be the last of them).
        std::optional<int> started;
    };
    using ShowFunction = std::function<void(const Pending&)>;

    BatchReport(ShowFunction show, QObject* parent = nullptr);

    // Worker: row `row` has its outcome.
    void RowFinished(int row, RowOutcome outcome);
    // Worker: row `row` begins.
    void RowStarted(int row);

    // Shows what has gathered once a frame until Stop().
    void Start();
    void Stop();
    // Shows what has gathered now, if anything.
    void ShowNow();

private:
    ShowFunction m_show;
    QTimer m_frames;

    std::mutex m_mutex;
    Pending m_pending;  // guarded by m_mutex
};

}  // namespace varnok
