// The desktop opener: xdg-open started with posix_spawnp, or the trace of a headless run.
#include "platform/desktop_opener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <thread>

extern char** environ;

namespace qor::platform {

namespace {

class XdgOpener final : public IDesktopOpener {
  public:
    bool Open(const std::string& target) override {
        std::string program = "xdg-open", argument = target;
        char* argv[] = {program.data(), argument.data(), nullptr};
        pid_t pid = 0;
        if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) return false;
        // The opener hands the target on and ends; it is waited for so that it leaves no zombie.
        std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
        return true;
    }
};

class TracingOpener final : public IDesktopOpener {
  public:
    explicit TracingOpener(Trace& trace) : m_trace(trace) {}
    bool Open(const std::string& target) override {
        m_trace.EventUtf8("open", target);
        return true;
    }

  private:
    Trace& m_trace;
};

}  // namespace

std::unique_ptr<IDesktopOpener> CreateXdgOpener() {
    return std::make_unique<XdgOpener>();
}

std::unique_ptr<IDesktopOpener> CreateTracingOpener(Trace& trace) {
    return std::make_unique<TracingOpener>(trace);
}

}  // namespace qor::platform
