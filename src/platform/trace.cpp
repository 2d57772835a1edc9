// Trace file writer.
#include "platform/trace.h"

#include "platform/text_codec.h"

namespace qor::platform {

// Appends one timestamped line per event and flushes it at once, so the file is current while the
// program runs. Event converts its details and hands over to EventUtf8, which builds the line
// before taking the mutex; lines from different threads stay whole but may land slightly out of
// time order.
Trace::Trace(IClock& clock, const std::string& path) : m_clock(clock) {
    if (!path.empty()) m_file = std::fopen(path.c_str(), "w");
}

Trace::~Trace() {
    if (m_file) std::fclose(m_file);
}

void Trace::Event(std::string_view kind, std::string_view sjisDetails) {
    if (m_file) EventUtf8(kind, SjisToUtf8(sjisDetails));
}

void Trace::EventUtf8(std::string_view kind, std::string_view utf8Details) {
    if (!m_file) return;
    std::string line = std::to_string(m_clock.NowMs()) + " " + std::string(kind);
    if (!utf8Details.empty()) {
        line += ' ';
        for (char c : utf8Details) {
            if (c == '\n')
                line += "\\n";
            else if (c != '\r')
                line += c;
        }
    }
    line += '\n';
    std::lock_guard lock(m_mutex);
    std::fputs(line.c_str(), m_file);
    std::fflush(m_file);
}

}  // namespace qor::platform
