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
    static int runs = 0;  // each run its own display, as the last one's server may still be going
    std::string display = ":";
    display += std::to_string(90 + (getpid() + runs++) % 100);
    const std::string env = "DISPLAY=" + display + " XDG_RUNTIME_DIR=" + dir.str() + " ";
    qortest::RunCommand("Xvfb " + display +
                        " -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 & echo $! > " +
                        (dir / "xvfb.pid"));
    ASSERT_TRUE(WaitFor(
        [&] { return qortest::RunCommand(env + "xwininfo -root >/dev/null 2>&1") == 0; }, 10s));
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

    qortest::RunCommand("kill $(cat " + (dir / "qor.pid") + ") $(cat " + (dir / "xvfb.pid") +
                        ") 2>/dev/null");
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
