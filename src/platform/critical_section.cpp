// Recursive lock with owner and count.
#include "platform/critical_section.h"

#include <atomic>

namespace qor {

int32_t CurrentThreadId() {
    static std::atomic<int32_t> next{1};
    thread_local const int32_t id = next++;
    return id;
}

CCriticalSection::~CCriticalSection() {
    // A lock still held by its owner at destruction is left as many times as it was entered.
    while (m_count > 0 && IsOwner()) Unlock();
}

void CCriticalSection::Lock() {
    m_section.lock();
    ++m_count;
    m_owner = CurrentThreadId();
}

void CCriticalSection::Unlock() {
    if (m_count == 0 || !IsOwner()) return;
    if (--m_count == 0) m_owner = -1;
    m_section.unlock();
}

bool CCriticalSection::IsOwner() const {
    return m_owner == CurrentThreadId();
}

}  // namespace qor
