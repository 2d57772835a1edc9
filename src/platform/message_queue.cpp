// The program's own message queue in place of the system's.
#include "platform/message_queue.h"

namespace qor::platform {

void MessageQueue::Post(Message m) {
    std::lock_guard lock(m_mutex);
    m_messages.push_back(m);
}

std::optional<Message> MessageQueue::Take() {
    std::lock_guard lock(m_mutex);
    if (m_messages.empty()) return std::nullopt;
    Message m = m_messages.front();
    m_messages.pop_front();
    return m;
}

bool MessageQueue::Empty() {
    std::lock_guard lock(m_mutex);
    return m_messages.empty();
}

void MessageQueue::Clear() {
    std::lock_guard lock(m_mutex);
    m_messages.clear();
}

}  // namespace qor::platform
