// A second thread for the work of one block: the calling thread takes one part of the block
// and the helper the other, so that the checksum and the XOR of one part run while the other
// part waits for its reads and writes. The machine this is made for has two cores.
//
// The helper starts on first use and is stopped and joined when its owner is destroyed. Each
// call hands it one task and returns only once that task has returned, so whatever the task
// writes can be read by the caller afterwards (the hand-back goes through the mutex).
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace varnok {

class HelperThread {
public:
    HelperThread() = default;
    ~HelperThread();
    HelperThread(const HelperThread&) = delete;
    HelperThread& operator=(const HelperThread&) = delete;

    // Runs `other` on the helper and `own` on the calling thread, and returns when both have
    // returned. Neither may throw. When no helper thread can be started, runs `own` and then
    // `other` on the calling thread: the same work, one part after the other.
    void RunBoth(const std::function<void()>& own, const std::function<void()>& other);

private:
    bool Started();
    void Loop();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable finished_;
    const std::function<void()>* task_ = nullptr;  // guarded by mutex_; null: nothing to do
    bool stop_ = false;                            // guarded by mutex_
    bool cannotStart_ = false;                     // only the owner's thread reads and writes it
    std::thread thread_;                           // only the owner's thread starts and joins it
};

}  // namespace varnok
