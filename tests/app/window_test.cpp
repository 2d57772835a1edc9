// The real window under a virtual X server: its title and size, the quit question on close, and
// the boxes of a start-up that finds nothing to play.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine_rig.h"
#include "test_support.h"

namespace {

using namespace std::chrono_literals;

using qortest::Capture;
using qortest::KillAtEnd;
using qortest::StartXServer;
using qortest::WaitFor;

// Runs the player on the game that `makeGame` makes, in its window under a virtual X server,
// and closes the window as a window manager's close button does: the player must ask.
void ExpectTheTitledWindowAsksBeforeClosing(void (*makeGame)(const std::string&)) {
    qortest::TempDir dir;
    makeGame(dir / "game");
    KillAtEnd killAtEnd{(dir / "xvfb.pid") + " " + (dir / "qor.pid")};
    const std::string env = StartXServer(dir);
    ASSERT_FALSE(env.empty());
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
        KillAtEnd killAtEnd{(dir / "xvfb.pid") + " " + (dir / "qor.pid")};
        const std::string xserver = StartXServer(dir);
        ASSERT_FALSE(xserver.empty());
        const std::string env =
            xserver + "SDL_AUDIODRIVER=dummy QOR_RENDERER=" + std::string(renderer) + " ";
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

// A box of the start-up comes while the window is still hidden: the window is shown for it, so
// that it can be seen and answered. With nothing to play, the close then ends the run at once.
TEST(RealWindow, StartupBoxesAreSeenAndAnsweredAndTheCloseDoesNotAsk) {
    if (qortest::RunCommand("command -v Xvfb >/dev/null && command -v xwininfo >/dev/null && "
                            "command -v xdotool >/dev/null") != 0)
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    qortest::TempDir dir;
    qortest::AddWindowSkin(dir / "game");  // no start script
    KillAtEnd killAtEnd{(dir / "xvfb.pid") + " " + (dir / "qor.pid")};
    const std::string env = StartXServer(dir);
    ASSERT_FALSE(env.empty());
    // The player's exit code lands in rc.txt. The system's D-Bus library leaves an allocation
    // behind in every windowed run, which would turn the exit code of a sanitizer build to 1.
    qortest::RunCommand("(" + env + "ASAN_OPTIONS=detect_leaks=0 " + qortest::QorBinary() +
                        " --trace " + (dir / "t.txt") + " " + (dir / "game") +
                        " 2>/dev/null & echo $! > " + (dir / "qor.pid") + "; wait $!; echo $? > " +
                        (dir / "rc.txt") + ") &");
    ASSERT_TRUE(WaitFor([&] { return !qortest::ReadFile(dir / "qor.pid").empty(); }, 5s));
    auto traced = [&](const std::string& what) {
        return qortest::ReadFile(dir / "t.txt").find(what) != std::string::npos;
    };

    ASSERT_TRUE(WaitFor([&] { return traced("box エラー|「 START 」スクリプトファイル"); }, 10s));
    // The window named by its title, with its id and whether it is mapped.
    std::string info;
    ASSERT_TRUE(WaitFor(
        [&] {
            info = Capture(env + "xwininfo -name 'ミルテア体験版' 2>/dev/null");
            return info.find("IsViewable") != std::string::npos;
        },
        5s))
        << "the window is not shown under the box";
    const size_t id = info.find("0x");
    ASSERT_NE(id, std::string::npos) << info;
    const std::string window = info.substr(id, info.find(' ', id) - id);
    // Enter answers each box: the script's error, the stop, and that nothing can be played.
    ASSERT_TRUE(WaitFor(
        [&] {
            qortest::RunCommand(env + "xdotool key Return");
            std::this_thread::sleep_for(300ms);
            return traced("再生できるものがありません");
        },
        20s));
    // A close is refused while that last box is open; once it is answered the close ends the run.
    const std::string close =
        env + "python3 " + QOR_SOURCE_DIR + "/tests/tools/x11_close_window.py " + window;
    EXPECT_TRUE(WaitFor(
        [&] {
            qortest::RunCommand(env + "xdotool key Return");
            qortest::RunCommand(close + " >/dev/null 2>&1");
            std::this_thread::sleep_for(300ms);
            return !qortest::ReadFile(dir / "rc.txt").empty();
        },
        20s));
    EXPECT_EQ(qortest::ReadFile(dir / "rc.txt"), "0\n");
    EXPECT_FALSE(traced("確認"));
}

}  // namespace
