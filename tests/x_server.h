// A virtual X server for the tests of the real window, and the end of what a test started in it.
#pragma once

#include <chrono>
#include <string>

#include "test_support.h"

namespace qortest {

// The windowed player's menu bar lies above the picture: a picture row y is window row y + this.
inline constexpr int kMenuBarRows = 24;

// A virtual X server on a free display (so that tests running at once never share one), its id
// in the folder's xvfb.pid: the environment that runs a program on it ("DISPLAY=...
// XDG_RUNTIME_DIR=... "), or empty when it did not come up.
inline std::string StartXServer(const qortest::TempDir& dir) {
    qortest::RunCommand("Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>" +
                        (dir / "display.txt") + " >/dev/null 2>&1 & echo $! > " +
                        (dir / "xvfb.pid"));
    std::string display;
    const bool up = WaitFor(
        [&] {
            display = qortest::ReadFile(dir / "display.txt");
            return display.ends_with("\n");
        },
        std::chrono::seconds(10));
    if (!up) return {};
    display.pop_back();
    return "DISPLAY=:" + display + " XDG_RUNTIME_DIR=" + dir.str() + " ";
}

// The window id that starts a line of `xwininfo -tree` ("0x400002 ..."), or empty.
inline std::string WindowId(const std::string& line) {
    const size_t at = line.find("0x");
    if (at == std::string::npos) return {};
    return line.substr(at, line.find(' ', at) - at);
}

// The id ("0x...") of the window with that title on the server of `env`, or empty.
inline std::string WindowId(const std::string& env, const std::string& title) {
    return WindowId(Capture(env + "xwininfo -root -tree | grep '" + title + "'"));
}

// The server and the player end with the test however it ends: one left running would keep the
// test's output open and the test runner waiting.
struct KillAtEnd {
    std::string pidFiles;
    ~KillAtEnd() { qortest::RunCommand("kill $(cat " + pidFiles + " 2>/dev/null) 2>/dev/null"); }
};

}  // namespace qortest
