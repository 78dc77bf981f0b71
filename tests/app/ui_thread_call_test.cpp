// Blocking calls from a worker into the user-interface thread, and the worker thread's
// priority and joining.
#include <sys/resource.h>
#include <unistd.h>

#include <QtTest>
#include <atomic>
#include <thread>

#include "UiThreadCall.h"
#include "WorkerThread.h"

using varnok::UiThreadCall;
using varnok::WorkerThread;

class UiThreadCallTest : public QObject {
    Q_OBJECT
private slots:
    // Every call runs on the user-interface thread, in order, and the worker sees its effects
    // as soon as Run returns.
    void callsRunOnTheUiThreadInOrder() {
        UiThreadCall ui;
        const auto uiThread = std::this_thread::get_id();
        int counter = 0;  // touched on the user-interface thread only
        bool allOnUi = true;
        bool inOrder = true;
        WorkerThread worker;
        worker.Start(ui, [&] {
            for (int i = 0; i < 300; ++i) {
                const int seen = ui.Call([&] {
                    allOnUi = allOnUi && std::this_thread::get_id() == uiThread;
                    return ++counter;
                });
                inOrder = inOrder && seen == i + 1;
            }
        });
        QTRY_VERIFY_WITH_TIMEOUT(!worker.Running(), 30000);
        worker.Join();
        QCOMPARE(counter, 300);
        QVERIFY(allOnUi);
        QVERIFY(inOrder);
    }

    void aCallFromTheUiThreadRunsAtOnce() {
        UiThreadCall ui;
        int value = 0;
        ui.Run([&] { value = 7; });
        QCOMPARE(value, 7);
        QCOMPARE(ui.Call([] { return 5; }), 5);
    }

    // Join without an event loop running still carries out the worker's calls, so a window
    // that waits for its worker cannot dead-lock with it.
    void joinServesTheWorkersCalls() {
        UiThreadCall ui;
        std::atomic<int> calls{0};
        WorkerThread worker;
        worker.Start(ui, [&] {
            for (int i = 0; i < 50; ++i) ui.Run([&] { ++calls; });
        });
        worker.Join();
        QCOMPARE(calls.load(), 50);
        QVERIFY(!worker.Running());
    }

    // The worker runs at nice 19; the thread that started it keeps its own priority.
    void workerRunsAtTheLowestPriority() {
        UiThreadCall ui;
        errno = 0;
        const int before = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
        std::atomic<int> inWorker{-100};
        WorkerThread worker;
        worker.Start(ui,
                     [&] { inWorker = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())); });
        worker.Join();
        QCOMPARE(inWorker.load(), 19);
        QCOMPARE(getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())), before);
    }
};

QTEST_MAIN(UiThreadCallTest)
#include "ui_thread_call_test.moc"
