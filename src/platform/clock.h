// The engine clock: every time measurement and every sleep of the engine goes through it.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace qor::platform {

// A manual-reset event that a worker waits on between ticks and the main thread signals to stop
// it. Waiting is done through the clock so that a headless run's workers follow the virtual clock.
class StopEvent {
  public:
    void Signal();
    void Reset();
    bool IsSignalled();

  private:
    friend class RealClock;
    friend class VirtualClock;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_signalled = false;
};

class IClock {
  public:
    virtual ~IClock() = default;
    // Milliseconds since an arbitrary start; wraps like a 32-bit tick count.
    virtual uint32_t NowMs() = 0;
    virtual void SleepMs(uint32_t ms) = 0;
    // Waits until the event is signalled or `ms` have passed; true when signalled.
    virtual bool WaitFor(StopEvent& event, uint32_t ms) = 0;
    // True when the clock only moves when the engine sleeps (headless runs).
    virtual bool IsVirtual() const = 0;
};

// The wall clock, with millisecond sleeps.
class RealClock final : public IClock {
  public:
    RealClock();
    uint32_t NowMs() override;
    void SleepMs(uint32_t ms) override;
    bool WaitFor(StopEvent& event, uint32_t ms) override;
    bool IsVirtual() const override { return false; }

  private:
    uint64_t m_startNs;
};

// The headless clock: time advances only when the main thread sleeps, so a run is deterministic
// and as fast as the processor allows. Workers waiting on it wake as it advances.
class VirtualClock final : public IClock {
  public:
    explicit VirtualClock(uint32_t startMs = 0) : m_now(startMs) {}
    uint32_t NowMs() override;
    void SleepMs(uint32_t ms) override;
    bool WaitFor(StopEvent& event, uint32_t ms) override;
    bool IsVirtual() const override { return true; }
    void Advance(uint32_t ms) { SleepMs(ms); }
    // Called with the new time after every advance, outside the clock's lock (the headless audio
    // output mixes what the advance covered). An empty function removes it.
    void SetAdvanceListener(std::function<void(uint32_t nowMs)> listener);

  private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    uint32_t m_now;
    std::mutex m_listenerMutex;
    std::function<void(uint32_t)> m_listener;
};

}  // namespace qor::platform
