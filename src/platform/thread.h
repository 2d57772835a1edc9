// A worker thread with a stop event, whose waits follow the engine clock.
#pragma once

#include <thread>

#include "platform/clock.h"
#include "platform/critical_section.h"

namespace qor {

class IThread {
  public:
    virtual ~IThread() = default;
    virtual int Start() = 0;  // 0 success, 1 failure
    virtual void Stop() = 0;
    virtual int Run() = 0;
};

class CThread : public IThread {
  public:
    explicit CThread(platform::IClock& clock) : m_clock(clock) {}
    ~CThread() override { Stop(); }

    int Start() override;
    // Signals the stop event and waits for Run to return.
    void Stop() override;
    bool Running() const { return m_thread.joinable(); }

  protected:
    // Waits for `ms` on the engine clock; true when the stop event was signalled.
    bool WaitStop(uint32_t ms) { return m_clock.WaitFor(m_stop, ms); }

    platform::IClock& m_clock;
    CCriticalSection m_lock;  // guards the derived class's shared fields

  private:
    std::thread m_thread;
    platform::StopEvent m_stop;
};

}  // namespace qor
