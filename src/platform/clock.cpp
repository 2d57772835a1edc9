// Wall and virtual clocks, and the stop event that workers wait on.
#include "platform/clock.h"

#include <chrono>
#include <thread>

namespace qor::platform {

void StopEvent::Signal() {
    std::lock_guard lock(m_mutex);
    m_signalled = true;
    m_cv.notify_all();
}

void StopEvent::Reset() {
    std::lock_guard lock(m_mutex);
    m_signalled = false;
}

bool StopEvent::IsSignalled() {
    std::lock_guard lock(m_mutex);
    return m_signalled;
}

static uint64_t SteadyNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

RealClock::RealClock() : m_startNs(SteadyNs()) {}

uint32_t RealClock::NowMs() {
    return static_cast<uint32_t>((SteadyNs() - m_startNs) / 1000000);
}

void RealClock::SleepMs(uint32_t ms) {
    if (ms == 0)
        std::this_thread::yield();
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

bool RealClock::WaitFor(StopEvent& event, uint32_t ms) {
    std::unique_lock lock(event.m_mutex);
    return event.m_cv.wait_for(lock, std::chrono::milliseconds(ms),
                               [&] { return event.m_signalled; });
}

uint32_t VirtualClock::NowMs() {
    std::lock_guard lock(m_mutex);
    return m_now;
}

void VirtualClock::SleepMs(uint32_t ms) {
    uint32_t now;
    {
        std::lock_guard lock(m_mutex);
        m_now += ms;
        now = m_now;
    }
    m_cv.notify_all();
    std::lock_guard lock(m_listenerMutex);
    if (m_listener) m_listener(now);
}

void VirtualClock::SetAdvanceListener(std::function<void(uint32_t)> listener) {
    std::lock_guard lock(m_listenerMutex);
    m_listener = std::move(listener);
}

bool VirtualClock::WaitFor(StopEvent& event, uint32_t ms) {
    // Polls the event between advances of the virtual clock: the two have separate locks, and a
    // signal must wake the waiter even when the clock stands still.
    const uint32_t start = NowMs();
    for (;;) {
        if (event.IsSignalled()) return true;
        std::unique_lock lock(m_mutex);
        if (m_now - start >= ms) return false;
        m_cv.wait_for(lock, std::chrono::milliseconds(2));
    }
}

}  // namespace qor::platform
