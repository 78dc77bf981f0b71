// A worker thread of the lowest priority that is always joined, never detached.
//
// Priority: the thread lowers its own nice value to 19 (setpriority on its thread id; Linux
// gives every thread a nice value of its own). That keeps the desktop responsive while a large
// file is worked on, and the I/O schedulers that honour priorities derive the thread's I/O
// priority from it too. SCHED_IDLE is not used: it would stop the job altogether for as long
// as anything else on the machine wants the processor.
#pragma once

#include <atomic>
#include <functional>
#include <thread>

namespace varnok {

class UiThreadCall;

// Lowers the calling thread to the lowest priority. Returns whether the system agreed.
bool LowerThisThreadPriority();

class WorkerThread {
public:
    WorkerThread() = default;
    // Joins a thread that is still there, carrying out its calls into the user interface.
    ~WorkerThread();
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    // Starts `body` on a new thread at the lowest priority. A previous thread must have been
    // joined. `ui` is woken when the body has returned.
    void Start(UiThreadCall& ui, std::function<void()> body);

    // Whether a thread was started and has not returned from its body yet.
    bool Running() const { return m_thread.joinable() && !m_bFinished.load(); }

    // User-interface thread: waits for the thread to return, carrying out its calls into the
    // user interface meanwhile, then joins it. Does nothing when no thread was started.
    void Join();

private:
    UiThreadCall* m_ui = nullptr;
    std::atomic<bool> m_bFinished{false};
    std::thread m_thread;
};

}  // namespace varnok
