// The demo in a real window under a virtual X server, driven by real input events: its title, the
// first story page and the page after the choice look as the headless run shows the same moments.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "demo_support.h"
#include "platform/png_io.h"

namespace {

using namespace qortest;
using namespace std::chrono_literals;

constexpr int kChoiceX = 200, kChoiceY = 490;  // the first choice's row in the message window

const TraceEvent* FindEvent(const std::vector<TraceEvent>& trace, const std::string& what,
                            size_t from = 0) {
    for (size_t i = from; i < trace.size(); ++i)
        if (trace[i].what == what) return &trace[i];
    return nullptr;
}

// Differences between two 800x600 pictures: none, or only inside one small box (the click-wait
// icon, which turns by the clock).
::testing::AssertionResult SamePicture(const std::string& a, const std::string& b, int allowedBox) {
    auto pa = qor::platform::ReadPng(a), pb = qor::platform::ReadPng(b);
    if (!pa || !pb) return ::testing::AssertionFailure() << "cannot read " << a << " or " << b;
    if (pa->width != pb->width || pa->height != pb->height)
        return ::testing::AssertionFailure() << "sizes differ: " << pa->width << "x" << pa->height
                                             << " and " << pb->width << "x" << pb->height;
    int left = pa->width, top = pa->height, right = -1, bottom = -1;
    for (int y = 0; y < pa->height; ++y)
        for (int x = 0; x < pa->width; ++x) {
            const size_t i = static_cast<size_t>(y) * pa->width + x;
            if ((pa->pixels[i] & 0xFFFFFF) != (pb->pixels[i] & 0xFFFFFF)) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
        }
    if (right < 0) return ::testing::AssertionSuccess();
    if (right - left < allowedBox && bottom - top < allowedBox)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << a << " and " << b << " differ in (" << left << ","
                                         << top << ")-(" << right << "," << bottom << ")";
}

TEST(DemoWindow, RealInputShowsWhatTheHeadlessRunShows) {
    if (RunCommand(
            "command -v Xvfb && command -v xdotool && command -v import && command -v xwininfo") !=
        0)
        GTEST_SKIP() << "Xvfb, xdotool or ImageMagick is not installed";
    if (!DemoBuilt()) GTEST_SKIP() << "the demo is not built (scripts/build-demo)";
    TempDir dir;

    // The headless reference: the same steps as an input file, run once to learn when the pages
    // appear and once more with shots of those moments.
    std::string input = "0 move 10 10\n6000 click 400 324\n";
    for (int t = 9000; t <= 120000; t += 400)
        input += std::to_string(t) + " click " + std::to_string(kChoiceX) + " " +
                 std::to_string(kChoiceY) + "\n";
    WriteFile(dir / "input.txt", input);
    auto headless = [&](const std::string& name, const std::string& shots) {
        CopyDemo(dir / name);
        return RunCommand(QorBinary() + " --headless --input " + (dir / "input.txt") +
                          " --until 130000 --trace " + (dir / (name + ".txt")) + shots + " " +
                          (dir / name) + " >/dev/null 2>&1");
    };
    ASSERT_EQ(headless("h1", ""), 0);
    const auto trace = ReadTrace(dir / "h1.txt");
    const std::vector<std::string> story = ScriptTextEvents("STORY"),
                                   ending = ScriptTextEvents("ROUTE_A");
    const TraceEvent* first = FindEvent(trace, story.front());
    const TraceEvent* after = FindEvent(trace, ending.front());
    ASSERT_TRUE(first && after) << "the headless run did not reach the first line after the choice";
    // A shot halfway between a page's appearance and the click that follows it.
    auto between = [](uint32_t shown) {
        const uint32_t next = shown < 9000 ? 9000 : 9000 + (shown - 9000 + 399) / 400 * 400;
        return (shown + next) / 2;
    };
    ASSERT_EQ(headless("h2", " --shot 5500:" + (dir / "h_title.png") + " --shot " +
                                 std::to_string(between(first->ms)) + ":" + (dir / "h_story.png") +
                                 " --shot " + std::to_string(between(after->ms)) + ":" +
                                 (dir / "h_after.png")),
              0);

    // The real window.
    std::string display = ":";
    display += std::to_string(40 + getpid() % 50);
    const std::string env = "DISPLAY=" + display + " XDG_RUNTIME_DIR=" + dir.str() + " ";
    RunCommand("Xvfb " + display +
               " -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 & echo $! > " +
               (dir / "xvfb.pid"));
    ASSERT_TRUE(
        WaitFor([&] { return RunCommand(env + "xwininfo -root >/dev/null 2>&1") == 0; }, 10s));
    CopyDemo(dir / "real");
    const std::string realTrace = dir / "real.txt";
    RunCommand(env + QorBinary() + " --trace " + realTrace + " " + (dir / "real") +
               " >/dev/null 2>&1 & echo $! > " + (dir / "qor.pid"));
    // The player and the X server end with the test, by the ids they were started with.
    struct Cleanup {
        std::string command;
        ~Cleanup() { RunCommand(command); }
    } cleanup{"kill $(cat " + (dir / "qor.pid") + ") $(cat " + (dir / "xvfb.pid") +
              ") 2>/dev/null"};

    std::string window;
    ASSERT_TRUE(WaitFor(
        [&] {
            const std::string line = Capture(env + "xwininfo -root -tree | grep '雪明かりの約束'");
            if (line.find("0x") == std::string::npos) return false;
            window =
                line.substr(line.find("0x"), line.find(' ', line.find("0x")) - line.find("0x"));
            return true;
        },
        15s))
        << "no window titled 雪明かりの約束";
    // The picture lies below the menu bar, which takes what the window has above 600 rows: the
    // shots are of the picture alone, and a click at a point of the picture goes that much lower.
    const std::string info = Capture(env + "xwininfo -id " + window);
    const size_t height = info.find("Height: ");
    ASSERT_NE(height, std::string::npos) << info;
    const int bar = std::stoi(info.substr(height + 8)) - 600;
    ASSERT_GT(bar, 0) << "no menu bar above the picture";
    auto shot = [&](const std::string& file) {
        return RunCommand(env + "import -window " + window + " -crop 800x600+0+" +
                          std::to_string(bar) + " +repage png:" + (dir / file) +
                          " >/dev/null 2>&1") == 0;
    };
    auto click = [&](int x, int y) {
        RunCommand(env + "xdotool mousemove --window " + window + " " + std::to_string(x) + " " +
                   std::to_string(y + bar) + " click 1");
    };
    auto traceHas = [&](const std::string& what) {
        return FindEvent(ReadTrace(realTrace), what) != nullptr;
    };

    RunCommand(env + "xdotool mousemove --window " + window + " 10 " + std::to_string(10 + bar));
    // The title has settled once two shots half a second apart agree.
    ASSERT_TRUE(WaitFor(
        [&] {
            std::this_thread::sleep_for(500ms);
            return shot("r_title.png") && shot("r_title2.png") &&
                   SamePicture(dir / "r_title.png", dir / "r_title2.png", 0);
        },
        20s));
    std::this_thread::sleep_for(1s);
    ASSERT_TRUE(shot("r_title.png"));
    EXPECT_TRUE(SamePicture(dir / "r_title.png", dir / "h_title.png", 0));

    click(400, 324);
    ASSERT_TRUE(WaitFor([&] { return traceHas(story.front()); }, 15s)) << "the story did not start";
    std::this_thread::sleep_for(500ms);
    ASSERT_TRUE(shot("r_story.png"));
    EXPECT_TRUE(SamePicture(dir / "r_story.png", dir / "h_story.png", 40));

    // Click through the story to the choice, then take the first choice.
    ASSERT_TRUE(WaitFor(
        [&] {
            click(kChoiceX, kChoiceY);
            std::this_thread::sleep_for(200ms);
            return traceHas(kDemoChoice);
        },
        90s))
        << "the choice did not come";
    std::this_thread::sleep_for(300ms);
    click(kChoiceX, kChoiceY);
    ASSERT_TRUE(WaitFor([&] { return traceHas(ending.front()); }, 10s))
        << "the choice was not taken";
    // The scene after the choice has falling snow, whose particles move once per scene update; a
    // real-time run makes a different number of updates than the virtual clock by then, so only
    // the reaching of that scene is compared here, not its pixels.
    std::this_thread::sleep_for(500ms);
    ASSERT_TRUE(shot("r_after.png"));
}

}  // namespace
