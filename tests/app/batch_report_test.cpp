// The batch worker's report to its window: rows added by a worker thread that never waits are
// shown on the user-interface thread once a frame, each once and in order, the row begun last
// after the rows finished before it; ShowNow() shows at once, and a stopped report shows
// nothing by itself.
#include <QScopeGuard>
#include <QtTest>
#include <algorithm>
#include <atomic>
#include <future>
#include <thread>
#include <vector>

#include "BatchReport.h"
#include "FrameLimiter.h"

using varnok::BatchReport;
using varnok::RowOutcome;

namespace {

RowOutcome OutcomeOf(int row) {
    RowOutcome outcome;
    outcome.shape = RowOutcome::Shape::Checked;
    outcome.status = QStringLiteral("row %1").arg(row);
    return outcome;
}

// Everything a report has shown, kept on the user-interface thread.
struct Shown {
    std::vector<int> rows;          // the finished rows, in the order shown
    std::vector<QString> statuses;  // their outcomes' status texts
    std::vector<int> started;       // each row shown as begun
    int shows = 0;
    bool onUiThreadOnly = true;
    bool startedNotBehind = true;  // within each show, no finished row comes after the row begun

    BatchReport::ShowFunction Recorder() {
        const auto uiThread = std::this_thread::get_id();
        return [this, uiThread](const BatchReport::Pending& pending) {
            ++shows;
            onUiThreadOnly = onUiThreadOnly && std::this_thread::get_id() == uiThread;
            for (const BatchReport::FinishedRow& finished : pending.finished) {
                rows.push_back(finished.row);
                statuses.push_back(finished.outcome.status);
                if (pending.started && *pending.started < finished.row) startedNotBehind = false;
            }
            if (pending.started) started.push_back(*pending.started);
        };
    }
};

}  // namespace

class BatchReportTest : public QObject {
    Q_OBJECT
private slots:
    // The worker adds three rows and the start of a fourth, then waits: the window shows them
    // without any call from the worker.
    void shownOnceAFrameWhileTheWorkerWaits() {
        Shown shown;
        BatchReport report(shown.Recorder());
        report.Start();
        {
            std::promise<void> release;
            std::thread worker([&report, released = release.get_future()] {
                for (int row = 0; row < 3; ++row) {
                    report.RowFinished(row, OutcomeOf(row));
                    report.RowStarted(row + 1);
                }
                released.wait();
            });
            // Let go and joined on every way out, a failed check included.
            const auto finish = qScopeGuard([&] {
                release.set_value();
                worker.join();
            });
            QTRY_VERIFY_WITH_TIMEOUT(!shown.started.empty() && shown.started.back() == 3, 60000);
        }
        QCOMPARE(shown.rows, (std::vector<int>{0, 1, 2}));
        QCOMPARE(shown.statuses, (std::vector<QString>{"row 0", "row 1", "row 2"}));
        QVERIFY(shown.onUiThreadOnly);
        QVERIFY(shown.startedNotBehind);
    }

    // Many rows added as fast as the worker can: each is shown once, in order, and the rows
    // shown as begun only go forward.
    void everyRowOnceInOrder() {
        constexpr int kRows = 20000;
        Shown shown;
        BatchReport report(shown.Recorder());
        report.Start();
        std::atomic<bool> done{false};
        std::thread worker([&] {
            for (int row = 0; row < kRows; ++row) {
                report.RowFinished(row, OutcomeOf(row));
                if (row + 1 < kRows) report.RowStarted(row + 1);
            }
            done = true;
        });
        const auto join = qScopeGuard([&] { worker.join(); });
        QTRY_VERIFY_WITH_TIMEOUT(done.load(), 60000);
        report.ShowNow();  // what the last frame did not take
        report.Stop();
        QCOMPARE(int(shown.rows.size()), kRows);
        for (int row = 0; row < kRows; ++row) {
            QCOMPARE(shown.rows[row], row);
            QCOMPARE(shown.statuses[row], QStringLiteral("row %1").arg(row));
        }
        QVERIFY(std::is_sorted(shown.started.begin(), shown.started.end()));
        QVERIFY(std::adjacent_find(shown.started.begin(), shown.started.end()) ==
                shown.started.end());
        QCOMPARE(shown.started.back(), kRows - 1);
        QVERIFY(shown.onUiThreadOnly);
        QVERIFY(shown.startedNotBehind);
    }

    // ShowNow() shows what is there at once, a row begun alone included, and nothing when
    // nothing is; a stopped report keeps its rows until then.
    void showNowAndStop() {
        Shown shown;
        BatchReport report(shown.Recorder());
        report.RowFinished(0, OutcomeOf(0));
        report.ShowNow();
        QCOMPARE(shown.rows, std::vector<int>{0});
        QCOMPARE(shown.shows, 1);
        report.ShowNow();
        QCOMPARE(shown.shows, 1);

        report.Start();
        report.Stop();
        report.RowFinished(1, OutcomeOf(1));
        report.RowStarted(2);
        QTest::qWait(5 * varnok::FrameLimiter::kFrameMilliseconds);
        QCOMPARE(shown.shows, 1);
        report.ShowNow();
        QCOMPARE(shown.rows, (std::vector<int>{0, 1}));
        QCOMPARE(shown.started, std::vector<int>{2});

        // A row begun with nothing finished since the last show (the window took the rows
        // between the worker's two calls) is shown as running too.
        report.RowStarted(3);
        report.ShowNow();
        QCOMPARE(shown.shows, 3);
        QCOMPARE(shown.rows, (std::vector<int>{0, 1}));
        QCOMPARE(shown.started, (std::vector<int>{2, 3}));
    }
};

QTEST_MAIN(BatchReportTest)
#include "batch_report_test.moc"
