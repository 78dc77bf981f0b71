#include "platform/HelperThread.h"

#include <system_error>

namespace varnok {

HelperThread::~HelperThread() {
    if (!thread_.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
        wake_.notify_one();
    }
    thread_.join();
}

bool HelperThread::Started() {
    if (thread_.joinable()) return true;
    if (cannotStart_) return false;
    try {
        thread_ = std::thread([this] { Loop(); });
    } catch (const std::system_error&) {
        // No thread to be had (a limit on threads, say): the work stays on the calling thread.
        cannotStart_ = true;
        return false;
    }
    return true;
}

void HelperThread::RunBoth(const std::function<void()>& own, const std::function<void()>& other) {
    if (!Started()) {
        own();
        other();
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        task_ = &other;
        wake_.notify_one();
    }
    own();
    std::unique_lock<std::mutex> lock(mutex_);
    finished_.wait(lock, [this] { return task_ == nullptr; });
}

void HelperThread::Loop() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return task_ != nullptr || stop_; });
        // The owner stops the helper only between calls, when no task is waiting.
        if (stop_) return;
        const std::function<void()>& task = *task_;
        lock.unlock();
        task();
        lock.lock();
        task_ = nullptr;
        finished_.notify_one();
    }
}

}  // namespace varnok
