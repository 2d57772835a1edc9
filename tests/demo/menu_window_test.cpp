// The menu bar, a settings dialog and full screen in a real window under a virtual X server, with
// real mouse and keyboard input, and the sound the player makes recorded by SDL's disk driver.
// The screenshots of each step are left in the build folder (menu-window-*.png) to be looked at.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "demo_support.h"
#include "platform/png_io.h"
#include "x_server.h"

namespace {

using namespace qortest;
using namespace std::chrono_literals;

// The loudness of the newest `seconds` of a recording of 16-bit stereo at 44.1 kHz.
double RecentLevel(const std::string& path, double seconds) {
    const std::string raw = ReadFile(path);
    const size_t bytes = static_cast<size_t>(seconds * 44100) * 4;
    if (raw.size() < bytes) return -1;
    double sum = 0;
    const size_t start = (raw.size() - bytes) / 2 * 2;
    for (size_t i = start; i + 1 < raw.size(); i += 2) {
        const int16_t v = static_cast<int16_t>(static_cast<uint8_t>(raw[i]) |
                                               static_cast<uint8_t>(raw[i + 1]) << 8);
        sum += double(v) * v;
    }
    return std::sqrt(sum / double((raw.size() - start) / 2));
}

TEST(DemoMenus, TheMenuBarADialogAndFullScreenAnswerRealInput) {
    if (RunCommand("command -v Xvfb && command -v xdotool && command -v import && "
                   "command -v xwininfo") != 0)
        GTEST_SKIP() << "Xvfb, xdotool or ImageMagick is not installed";
    if (!DemoBuilt()) GTEST_SKIP() << "the demo is not built (scripts/build-demo)";
    TempDir dir;
    KillAtEnd killAtEnd{(dir / "xvfb.pid") + " " + (dir / "qor.pid")};
    const std::string xserver = StartXServer(dir);
    ASSERT_FALSE(xserver.empty());
    CopyDemo(dir / "game");
    const std::string audio = dir / "audio.raw", trace = dir / "t.txt";
    RunCommand(xserver + "SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=" + audio + " " + QorBinary() +
               " --trace " + trace + " " + (dir / "game") + " >/dev/null 2>&1 & echo $! > " +
               (dir / "qor.pid"));
    auto traced = [&](const std::string& what) {
        return ReadFile(trace).find(what) != std::string::npos;
    };
    std::string window;
    ASSERT_TRUE(WaitFor(
        [&] {
            const std::string line =
                Capture(xserver + "xwininfo -root -tree | grep '雪明かりの約束'");
            if (line.find("800x624") == std::string::npos) return false;
            window = WindowId(line);
            return true;
        },
        15s))
        << "no window of 800x624 titled 雪明かりの約束";
    ASSERT_TRUE(WaitFor([&] { return traced("sound 0 play title.ogg"); }, 10s));
    auto shot = [&](const std::string& name) {
        const std::string file = std::string(QOR_BINARY_DIR) + "/menu-window-" + name + ".png";
        EXPECT_EQ(RunCommand(xserver + "import -window root png:" + file + " >/dev/null 2>&1"), 0);
        return file;
    };
    auto xdotool = [&](const std::string& args) {
        RunCommand(xserver + "xdotool " + args);
        std::this_thread::sleep_for(400ms);
    };
    auto at = [&](int x, int y) {
        return "mousemove --window " + window + " " + std::to_string(x) + " " + std::to_string(y);
    };
    std::this_thread::sleep_for(1s);
    shot("title");

    // A click on システム opens it; 設定 and テキスト open on hovering; 遅い is clicked.
    xdotool(at(40, 10) + " click 1");
    shot("menu");
    xdotool(at(60, 181));
    xdotool(at(250, 181));
    xdotool(at(260, 203));
    xdotool(at(450, 203));
    shot("text-speeds");
    xdotool(at(450, 203) + " click 1");
    EXPECT_TRUE(WaitFor([&] { return traced("menu 32981"); }, 5s)) << "the text speed";

    // Alt on its own opens the menu for the keyboard; Escape closes it.
    xdotool("key --window " + window + " alt");
    shot("menu-by-alt");
    xdotool("key Escape");

    // The sound dialog: its music slider dragged to silence while the title's music plays.
    xdotool(at(40, 10) + " click 1");
    xdotool(at(60, 181));
    xdotool(at(250, 181) + " click 1");
    ASSERT_TRUE(WaitFor([&] { return traced("menu 108"); }, 5s)) << "the sound dialog";
    shot("sound-dialog");
    const double before = RecentLevel(audio, 0.5);
    xdotool(at(261, 180) + " mousedown 1");
    xdotool(at(290, 180));
    xdotool(at(330, 180));  // past the right end: 100, silence
    xdotool("mouseup 1");
    std::this_thread::sleep_for(800ms);
    const double after = RecentLevel(audio, 0.5);
    shot("music-silenced");
    EXPECT_GT(before, 200.0) << "the title's music is heard";
    EXPECT_LT(after, before / 10) << "and silenced by the slider";
    xdotool(at(196, 524) + " click 1");

    // Alt+Enter: the picture fitted to the whole display, then back to the window.
    xdotool("key --window " + window + " alt+Return");
    std::this_thread::sleep_for(600ms);
    EXPECT_NE(Capture(xserver + "xwininfo -id " + window).find("Width: 1024"), std::string::npos)
        << "full screen covers the display";
    shot("full-screen");
    xdotool("key --window " + window + " alt+Return");
    std::this_thread::sleep_for(600ms);
    const std::string info = Capture(xserver + "xwininfo -id " + window);
    EXPECT_NE(info.find("Width: 800"), std::string::npos) << info;
    EXPECT_NE(info.find("Height: 624"), std::string::npos) << info;
    shot("windowed-again");
}

}  // namespace
