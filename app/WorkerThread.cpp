/*
 * Runs a body on a low-priority thread and joins it without leaving its user-interface calls
 * unanswered.
 */
#include "WorkerThread.h"

#include <sys/resource.h>
#include <unistd.h>

#include <utility>

#include "UiThreadCall.h"

namespace varnok {

bool LowerThisThreadPriority() {
    return setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 19) == 0;
}

WorkerThread::~WorkerThread() { Join(); }

void WorkerThread::Start(UiThreadCall& ui, std::function<void()> body) {
    Join();
    m_ui = &ui;
    m_bFinished = false;
    m_thread = std::thread([this, body = std::move(body)] {
        LowerThisThreadPriority();
        body();
        // Set before Wake(), so that the woken ServeUntil() finds its condition true.
        m_bFinished = true;
        m_ui->Wake();
    });
}

void WorkerThread::Join() {
    if (!m_thread.joinable()) return;
    // Joining directly would deadlock with a body that is waiting in UiThreadCall::Run().
    m_ui->ServeUntil([this] { return m_bFinished.load(); });
    m_thread.join();
}

}  // namespace varnok
