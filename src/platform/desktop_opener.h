// Opening a document or a web address with the desktop's own opener, as a program of its own.
#pragma once

#include <memory>
#include <string>

#include "platform/trace.h"

namespace qor::platform {

class IDesktopOpener {
  public:
    virtual ~IDesktopOpener() = default;
    // `target` (UTF-8) is an address or the path of an existing file, already checked by the
    // engine; false when the opener could not be started.
    virtual bool Open(const std::string& target) = 0;
};

// "xdg-open TARGET" started directly, never through a shell.
std::unique_ptr<IDesktopOpener> CreateXdgOpener();
// Opens nothing: "open TARGET" in the trace.
std::unique_ptr<IDesktopOpener> CreateTracingOpener(Trace& trace);

}  // namespace qor::platform
