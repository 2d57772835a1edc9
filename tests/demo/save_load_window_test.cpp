// The demo's save and load window buttons in a real window under a virtual X server, with real
// input events: a slot saved with a comment typed through the window's text input (a space, a
// kanji, a Backspace that takes the kanji whole) and loaded back from the load screen.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "demo_support.h"
#include "persistence/save_file.h"
#include "x_server.h"

namespace {

using namespace qortest;
using namespace std::chrono_literals;

constexpr int kSaveButtonX = 430, kLoadButtonX = 522, kButtonY = 565;  // in the message window
constexpr int kRow3X = 613, kRow3Y = 46 + 50 * 3 + 24;                 // slot 3 (file04.dat)

TEST(DemoSaveLoadWindow, ASlotSavedFromTheWindowButtonLoadsBack) {
    if (RunCommand("command -v Xvfb && command -v xdotool && command -v xwininfo >/dev/null") != 0)
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    if (!DemoBuilt()) GTEST_SKIP() << "the demo is not built (scripts/build-demo)";
    TempDir dir;
    CopyDemo(dir / "game");
    KillAtEnd killAtEnd{(dir / "xvfb.pid") + " " + (dir / "qor.pid")};
    const std::string env = StartXServer(dir);
    ASSERT_FALSE(env.empty());
    const std::string trace = dir / "trace.txt";
    RunCommand(env + "SDL_AUDIODRIVER=dummy " + QorBinary() + " --trace " + trace + " " +
               (dir / "game") + " >/dev/null 2>&1 & echo $! > " + (dir / "qor.pid"));
    std::string window;
    ASSERT_TRUE(WaitFor([&] { return !(window = WindowId(env, "雪明かりの約束")).empty(); }, 15s));
    auto xdotool = [&](const std::string& args) { RunCommand(env + "xdotool " + args); };
    auto clickAt = [&](int x, int y, int button = 1) {
        xdotool("mousemove --window " + window + " " + std::to_string(x) + " " +
                std::to_string(y + kMenuBarRows) + " click " + std::to_string(button));
    };
    auto traced = [&](const std::string& what) {
        for (const TraceEvent& e : ReadTrace(trace))
            if (e.what == what) return true;
        return false;
    };
    // Clicks until the trace shows what the click leads to.
    auto clickUntil = [&](int x, int y, const std::string& what, std::chrono::seconds limit) {
        return WaitFor(
            [&] {
                clickAt(x, y);
                std::this_thread::sleep_for(400ms);
                return traced(what);
            },
            limit);
    };

    // The pointer rests on slot 3 until its row lights, then opens its panel.
    auto openRow3 = [&] {
        xdotool("mousemove --window " + window + " " + std::to_string(kRow3X) + " " +
                std::to_string(kRow3Y + kMenuBarRows));
        std::this_thread::sleep_for(300ms);
        clickAt(kRow3X, kRow3Y);
        std::this_thread::sleep_for(800ms);
    };

    xdotool("mousemove --window " + window + " 10 10");
    ASSERT_TRUE(clickUntil(400, 324, ScriptTextEvents("STORY").front(), 30s))
        << "the story did not start";
    std::this_thread::sleep_for(1s);
    ASSERT_TRUE(clickUntil(kSaveButtonX, kButtonY, "mode save", 10s));

    // The slot's panel: the memo offered, selected, replaced by what is typed.
    openRow3();
    xdotool("type --delay 60 'Hi 雪'");
    xdotool("key BackSpace");
    xdotool("key Return");  // the comment is done; the pointer goes to yes
    std::this_thread::sleep_for(500ms);
    xdotool("key Return");  // yes
    const std::string saved = dir / "game/save/file04.dat";
    ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(saved); }, 10s)) << "nothing saved";
    clickAt(300, 500, 3);  // the right button leaves the screen
    ASSERT_TRUE(WaitFor([&] { return traced("mode save end 4"); }, 10s));
    const std::string bytes = ReadFile(saved);
    const auto read = qor::DecodeSaveFile(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read.save.header.comment, "Hi ");

    std::this_thread::sleep_for(500ms);
    ASSERT_TRUE(clickUntil(kLoadButtonX, kButtonY, "mode load", 10s));
    openRow3();
    xdotool("key Return");
    EXPECT_TRUE(WaitFor([&] { return traced("mode load end 4"); }, 10s)) << "nothing loaded";
}

}  // namespace
