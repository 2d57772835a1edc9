// Run control shared by both platforms.
#include "platform/platform.h"

namespace qor::platform {

void Platform::ScriptStopped() {
    if (!m_scriptStopped) m_trace->EventUtf8("stop");
    m_scriptStopped = true;
}

bool Platform::RunOver() {
    if (m_options.untilStop && m_scriptStopped) return true;
    return m_options.untilMs && m_clock->NowMs() >= *m_options.untilMs;
}

}  // namespace qor::platform
