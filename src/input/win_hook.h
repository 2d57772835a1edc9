// Message hooks: the ordered list through which the window's messages reach the subsystems.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/critical_section.h"
#include "platform/message_queue.h"

namespace qor {

class IWinHook {
  public:
    virtual ~IWinHook() = default;
    // Nonzero means handled: the walk ends and the value is the message's result.
    virtual intptr_t HandleMessage(const platform::Message& m) = 0;
};

class CWinHookList {
  public:
    void AddHook(IWinHook* hook);     // appended; duplicates allowed
    void RemoveHook(IWinHook* hook);  // every entry equal to it
    void ClearHooks();
    // Calls the hooks in order until one answers nonzero. A hook removed during the walk is not
    // called afterwards; one added during it waits for the next message.
    intptr_t Dispatch(const platform::Message& m);
    size_t Count();

  private:
    std::vector<IWinHook*> m_hooks;
    CCriticalSection m_lock;
    uint64_t m_removals = 0;
};

}  // namespace qor
