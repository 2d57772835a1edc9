// The real window under a virtual X server: its title and size, and the quit question on close.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine_rig.h"
#include "test_support.h"

namespace {

using namespace std::chrono_literals;

using qortest::Capture;
using qortest::WaitFor;

TEST(RealWindow, TitledWindowAsksBeforeClosing) {
    if (qortest::RunCommand("command -v Xvfb >/dev/null && command -v xwininfo >/dev/null") != 0)
        GTEST_SKIP() << "Xvfb is not installed";
    qortest::TempDir dir;
    qortest::MakeIdleGame(dir / "game");
    std::string display = ":";
    display += std::to_string(90 + getpid() % 100);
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

// A window made larger from outside goes back to its size, and with the picture where it was a
// click lands on the button under it, on both presenting paths.
TEST(RealWindow, AResizedWindowKeepsThePictureAndTheMouseTogether) {
    if (qortest::RunCommand("command -v Xvfb >/dev/null && command -v xwininfo >/dev/null && "
                            "command -v xdotool >/dev/null") != 0)
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    for (const char* renderer : {"software", "accelerated"}) {
        qortest::EngineRig rig;
        const qor::RgbaImage image{200, 120, std::vector<uint32_t>(200 * 120, 0xFF4060A0)};
        const std::vector<uint8_t> bytes = qor::EncodePicture(32, image).file;
        qortest::WriteFile(rig.game + "/grp/b.abm", std::string(bytes.begin(), bytes.end()));
        rig.Script("START",
                   "::START\nmode(1)\n%dbg=1\nbtn(1)\nbtnset(0,\"b\",300,250,\"\",0,0)\n"
                   "btnon(0)\nbtnenable(0)\ndebug(%reg)\n:idle\nwait(100000)\n^jp(idle)\n::END\n");
        const qortest::TempDir& dir = rig.dir;
        std::string display = ":";
        display += std::to_string(200 + getpid() % 100);
        const std::string env = "DISPLAY=" + display + " XDG_RUNTIME_DIR=" + dir.str() +
                                " SDL_AUDIODRIVER=dummy QOR_RENDERER=" + renderer + " ";
        qortest::RunCommand("Xvfb " + display +
                            " -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 & echo $! > " +
                            (dir / "xvfb.pid"));
        struct Cleanup {
            std::string command;
            ~Cleanup() { qortest::RunCommand(command); }
        } cleanup{"kill $(cat " + (dir / "qor.pid") + ") $(cat " + (dir / "xvfb.pid") +
                  ") 2>/dev/null"};
        ASSERT_TRUE(WaitFor(
            [&] { return qortest::RunCommand(env + "xwininfo -root >/dev/null 2>&1") == 0; }, 10s));
        qortest::RunCommand(env + qortest::QorBinary() + " --trace " + (dir / "t.txt") + " " +
                            rig.game + " >/dev/null 2>&1 & echo $! > " + (dir / "qor.pid"));
        std::string window;
        ASSERT_TRUE(WaitFor(
            [&] {
                const std::string line =
                    Capture(env + "xwininfo -root -tree | grep 'ミルテア体験版'");
                if (line.find("0x") == std::string::npos) return false;
                window =
                    line.substr(line.find("0x"), line.find(' ', line.find("0x")) - line.find("0x"));
                return true;
            },
            10s))
            << renderer;
        std::this_thread::sleep_for(1s);
        qortest::RunCommand(env + "xdotool windowsize " + window + " 1000 750");
        EXPECT_TRUE(WaitFor(
            [&] {
                return Capture(env + "xwininfo -id " + window).find("Width: 800") !=
                       std::string::npos;
            },
            5s))
            << renderer << ": the window keeps its size";
        std::this_thread::sleep_for(500ms);
        qortest::RunCommand(env + "xdotool mousemove --window " + window + " 400 270 click 1");
        EXPECT_TRUE(WaitFor(
            [&] {
                return qortest::ReadFile(dir / "t.txt").find("整数変数 reg の値は 0 です。") !=
                       std::string::npos;
            },
            5s))
            << renderer << ": the click hits the button under it";
    }
}

}  // namespace
