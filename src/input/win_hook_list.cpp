// The ordered hook list.
#include <algorithm>

#include "input/win_hook.h"

namespace qor {

void CWinHookList::AddHook(IWinHook* hook) {
    SectionLock lock(m_lock);
    m_hooks.push_back(hook);
}

void CWinHookList::RemoveHook(IWinHook* hook) {
    SectionLock lock(m_lock);
    std::erase(m_hooks, hook);
    ++m_removals;
}

void CWinHookList::ClearHooks() {
    SectionLock lock(m_lock);
    m_hooks.clear();
    ++m_removals;
}

size_t CWinHookList::Count() {
    SectionLock lock(m_lock);
    return m_hooks.size();
}

intptr_t CWinHookList::Dispatch(const platform::Message& m) {
    SectionLock lock(m_lock);
    // Walk a snapshot so hooks may change the list; after any removal, check that the next hook
    // is still listed before calling it.
    const std::vector<IWinHook*> snapshot = m_hooks;
    uint64_t removals = m_removals;
    for (IWinHook* hook : snapshot) {
        if (m_removals != removals &&
            std::find(m_hooks.begin(), m_hooks.end(), hook) == m_hooks.end())
            continue;
        if (intptr_t r = hook->HandleMessage(m)) return r;
    }
    return 0;
}

}  // namespace qor
