// A recursive lock that knows its owner thread and hold count.
#pragma once

#include <cstdint>
#include <mutex>

namespace qor {

// A small number for the calling thread, unique while the process runs.
int32_t CurrentThreadId();

class ICriticalSection {
  public:
    virtual ~ICriticalSection() = default;
    virtual void Lock() = 0;
    virtual void Unlock() = 0;
    virtual bool IsOwner() const = 0;
};

class CCriticalSection : public ICriticalSection {
  public:
    CCriticalSection() = default;
    ~CCriticalSection() override;
    CCriticalSection(const CCriticalSection&) = delete;
    CCriticalSection& operator=(const CCriticalSection&) = delete;

    void Lock() override;
    void Unlock() override;  // does nothing when the lock is not held
    bool IsOwner() const override;
    int32_t HoldCount() const { return m_count; }

  private:
    std::recursive_mutex m_section;
    int32_t m_owner = -1;
    int32_t m_count = 0;
};

// Holds a critical section for a scope.
class SectionLock {
  public:
    explicit SectionLock(ICriticalSection& cs) : m_cs(cs) { m_cs.Lock(); }
    ~SectionLock() { m_cs.Unlock(); }
    SectionLock(const SectionLock&) = delete;
    SectionLock& operator=(const SectionLock&) = delete;

  private:
    ICriticalSection& m_cs;
};

}  // namespace qor
