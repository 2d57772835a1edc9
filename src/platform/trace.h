// The run trace: one event a line, "MS KIND DETAILS", in UTF-8, for tests and people checking a
// game.
#pragma once

#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/clock.h"

namespace qor::platform {

class Trace {
  public:
    Trace(IClock& clock, const std::string& path);  // an empty path traces nothing
    ~Trace();
    Trace(const Trace&) = delete;
    Trace& operator=(const Trace&) = delete;

    bool Enabled() const { return m_file != nullptr; }
    // Details in Shift-JIS, converted here; newlines are written as \n.
    void Event(std::string_view kind, std::string_view sjisDetails = {});
    void EventUtf8(std::string_view kind, std::string_view utf8Details = {});

  private:
    IClock& m_clock;
    std::FILE* m_file = nullptr;
    std::mutex m_mutex;
};

}  // namespace qor::platform
