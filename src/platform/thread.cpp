// Worker thread start and stop.
#include "platform/thread.h"

#include <system_error>

namespace qor {

// Runs one worker at a time: a thread whose Run has returned still counts as running, so Start
// fails until Stop joins it.
int CThread::Start() {
    if (m_thread.joinable()) return 1;
    m_stop.Reset();
    try {
        m_thread = std::thread([this] { Run(); });
    } catch (const std::system_error&) {
        return 1;
    }
    return 0;
}

void CThread::Stop() {
    if (!m_thread.joinable()) return;
    m_stop.Signal();
    m_thread.join();
}

}  // namespace qor
