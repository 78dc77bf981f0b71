#include "UiThreadCall.h"

#include <QCoreApplication>
#include <QEvent>
#include <chrono>

namespace varnok {

namespace {
const QEvent::Type kWakeEvent = static_cast<QEvent::Type>(QEvent::registerEventType());
// How long a worker waits for its task without sleeping: a few round trips of a quick task.
constexpr std::chrono::microseconds kSpinTime{200};
}  // namespace

UiThreadCall::UiThreadCall(QObject* parent)
    : QObject(parent), m_uiThread(std::this_thread::get_id()) {}

UiThreadCall::~UiThreadCall() = default;

void UiThreadCall::Run(const std::function<void()>& task) {
    if (std::this_thread::get_id() == m_uiThread) {
        task();
        return;
    }
    Pending pending{&task};
    {
        std::lock_guard lock(m_mutex);
        m_pending.push_back(&pending);
        // Wakes the event loop, and a ServeUntil() waiting on the condition variable.
        QCoreApplication::postEvent(this, new QEvent(kWakeEvent));
        m_changed.notify_all();
    }
    const auto until = std::chrono::steady_clock::now() + kSpinTime;
    while (!pending.done.load(std::memory_order_acquire) &&
           std::chrono::steady_clock::now() < until) {
        std::this_thread::yield();
    }
    if (pending.done.load(std::memory_order_acquire)) return;
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [&] { return pending.done.load(std::memory_order_relaxed); });
}

void UiThreadCall::RunPending(std::unique_lock<std::mutex>& lock) {
    // A task may open a modal box whose event loop delivers another wake-up; the tasks
    // already being run by the outer call are not run twice.
    if (m_bRunningTasks) return;
    m_bRunningTasks = true;
    while (!m_pending.empty()) {
        Pending* pending = m_pending.front();
        m_pending.pop_front();
        lock.unlock();
        (*pending->task)();
        lock.lock();
        pending->done.store(true, std::memory_order_release);  // the entry may be gone after this
        m_changed.notify_all();
    }
    m_bRunningTasks = false;
}

bool UiThreadCall::event(QEvent* event) {
    // The lock comes first: a wake-up event is made on the worker, under this lock, and taking
    // it here orders its making before the read of its type.
    std::unique_lock lock(m_mutex);
    if (event->type() != kWakeEvent) {
        lock.unlock();
        return QObject::event(event);
    }
    RunPending(lock);
    return true;
}

void UiThreadCall::ServeUntil(const std::function<bool()>& done) {
    std::unique_lock lock(m_mutex);
    for (;;) {
        RunPending(lock);
        if (done()) return;
        m_changed.wait(lock, [&] { return !m_pending.empty() || done(); });
    }
}

void UiThreadCall::Wake() {
    std::lock_guard lock(m_mutex);
    m_changed.notify_all();
}

}  // namespace varnok
