// Blocking calls from a worker thread into the user-interface thread.
//
// A worker never touches a widget itself: it hands a task to Run(), which wakes the
// user-interface thread, lets it carry the task out, and returns once it has (like a window
// message that is sent, not posted). The hand-off goes through this class's own mutex and
// condition variable, so everything the task reads was written before it was handed over, and
// everything it writes is seen by the worker afterwards; the wake-up event carries no data.
//
// The user-interface thread never waits for a worker, except through ServeUntil(), which keeps
// carrying out the worker's calls while it waits (a window that must not go away before its
// worker has finished).
//
// The user-interface thread usually carries a task out within microseconds, while waking a
// sleeping thread costs more than that: the worker first waits a moment without sleeping and
// only then sleeps on the condition variable.
#pragma once

#include <QObject>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <type_traits>

namespace varnok {

class UiThreadCall final : public QObject {
public:
    // Lives on the thread that creates it: the user-interface thread.
    explicit UiThreadCall(QObject* parent = nullptr);
    ~UiThreadCall() override;

    // Carries `task` out on the user-interface thread and returns when it has run. Called on
    // that thread itself, it runs the task at once.
    void Run(const std::function<void()>& task);

    // The same for a task with a result.
    template <typename Task>
    auto Call(Task&& task) -> std::invoke_result_t<Task> {
        using Result = std::invoke_result_t<Task>;
        if constexpr (std::is_void_v<Result>) {
            Run(std::forward<Task>(task));
        } else {
            Result result{};
            Run([&] { result = task(); });
            return result;
        }
    }

    // User-interface thread only: carries out the calls that arrive until `done` returns true.
    // `done` is tested under the hand-off lock; whoever makes it true calls Wake() afterwards.
    void ServeUntil(const std::function<bool()>& done);
    // Wakes a ServeUntil() so that it tests its condition again.
    void Wake();

protected:
    bool event(QEvent* event) override;

private:
    struct Pending {
        const std::function<void()>* task;
        // Set under the lock, the last touch of this entry by the user-interface thread; read
        // without the lock while the worker waits for it briefly.
        std::atomic<bool> done{false};
    };

    // Runs every waiting task; called with `lock` held, releases it while a task runs.
    void RunPending(std::unique_lock<std::mutex>& lock);

    std::thread::id m_uiThread;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Pending*> m_pending;
    bool m_bRunningTasks = false;
};

}  // namespace varnok
