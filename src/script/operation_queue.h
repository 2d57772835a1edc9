// The operation queue: the timed work in progress (typing, transitions, the restore after a load).
#pragma once

#include <array>

namespace qor {

struct Operation {
    int kind = 0;
    std::array<int, 10> params{};
};

// Entry 0 is the current operation; its kind is the current statement kind.
class OperationQueue {
  public:
    static constexpr int kEntries = 8;
    // Kinds below this replace the current operation when pushed; the others queue behind it.
    static constexpr int kFirstQueuedKind = 68;

    void Clear() { m_entries = {}; }
    void SetCurrent(const Operation& op) {
        m_entries = {};
        m_entries[0] = op;
    }
    void Push(const Operation& op) {
        if (op.kind < kFirstQueuedKind) {
            m_entries[0] = op;
            return;
        }
        for (int i = 1; i < kEntries; ++i) {
            if (m_entries[i].kind == 0) {
                m_entries[i] = op;
                return;
            }
        }
    }
    void Pop() {
        for (int i = 1; i < kEntries; ++i) m_entries[i - 1] = m_entries[i];
        m_entries[kEntries - 1] = {};
    }
    const Operation& Current() const { return m_entries[0]; }
    Operation& Entry(int i) { return m_entries[i]; }

  private:
    std::array<Operation, kEntries> m_entries{};
};

}  // namespace qor
