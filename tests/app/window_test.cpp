// The real window under a virtual X server: its title and size, and the quit question on close.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "test_support.h"

namespace {

using namespace std::chrono_literals;

using qortest::Capture;
using qortest::WaitFor;

// Runs the player on the game that `makeGame` makes, in its window under a virtual X server,
// and closes the window as a window manager's close button does: the player must ask.
void ExpectTheTitledWindowAsksBeforeClosing(void (*makeGame)(const std::string&)) {
    qortest::TempDir dir;
    makeGame(dir / "game");
    // The server and the player end with the test however it ends: one left running would keep
    // the test's output open and the test runner waiting.
    struct KillAtEnd {
        std::string pidFiles;
        ~KillAtEnd() {
            qortest::RunCommand("kill $(cat " + pidFiles + " 2>/dev/null) 2>/dev/null");
        }
    } killAtEnd{(dir / "xvfb.pid") + " " + (dir / "qor.pid")};
    // The server takes a free display, so that tests running at once never share one, and
    // writes its number once it accepts clients.
    qortest::RunCommand("Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>" +
                        (dir / "display.txt") + " >/dev/null 2>&1 & echo $! > " +
                        (dir / "xvfb.pid"));
    std::string display;
    ASSERT_TRUE(WaitFor(
        [&] {
            display = qortest::ReadFile(dir / "display.txt");
            return display.ends_with("\n");
        },
        10s));
    display.pop_back();
    const std::string env = "DISPLAY=:" + display + " XDG_RUNTIME_DIR=" + dir.str() + " ";
    qortest::RunCommand(env + qortest::QorBinary() + " --trace " + (dir / "t.txt") + " " +
                        (dir / "game") + " & echo $! > " + (dir / "qor.pid"));

    std::string line;
    ASSERT_TRUE(WaitFor(
        [&] {
            line = Capture(env + "xwininfo -root -tree | grep 'ミルテア体験版'");
            return !line.empty();
        },
        10s))
        << "no window titled ミルテア体験版";
    EXPECT_NE(line.find("800x600"), std::string::npos) << line;
    const std::string window =
        line.substr(line.find("0x"), line.find(' ', line.find("0x")) - line.find("0x"));

    const std::string close =
        env + "python3 " + QOR_SOURCE_DIR + "/tests/tools/x11_close_window.py " + window;
    ASSERT_EQ(qortest::RunCommand(close), 0);
    EXPECT_TRUE(WaitFor(
        [&] {
            return qortest::ReadFile(dir / "t.txt").find("box 確認|終了してもよろしいですか？") !=
                   std::string::npos;
        },
        10s));
}

bool NoVirtualXServer() {
    return qortest::RunCommand("command -v Xvfb >/dev/null && command -v xwininfo >/dev/null") != 0;
}

TEST(RealWindow, TitledWindowAsksBeforeClosing) {
    if (NoVirtualXServer()) GTEST_SKIP() << "Xvfb is not installed";
    ExpectTheTitledWindowAsksBeforeClosing(qortest::MakeIdleGame);
}

TEST(RealWindow, AScriptThatNeverWaitsLeavesTheWindowClosable) {
    if (NoVirtualXServer()) GTEST_SKIP() << "Xvfb is not installed";
    ExpectTheTitledWindowAsksBeforeClosing(qortest::MakeSpinningGame);
}

}  // namespace
