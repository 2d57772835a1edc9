// Logical keys from the keyboard and mouse state, the cursor point rules, and the cursor glide.
#include "input/key_manager.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <thread>

#include "input/logical_keys.h"
#include "platform/input_state.h"
#include "platform/sdl_keymap.h"

namespace {

using namespace qor;
using namespace qor::platform::scan;

// Writes keyboard, button and cursor state by hand into a headless platform and checks how the key
// manager turns it into logical keys and cursor points. The manager notices presses and releases
// only when it is polled, so several tests make an extra IsPressed call after letting a button go.
// The glide tests move the cursor either by explicit ticks or by a worker thread on a virtual
// clock, and collect the resulting positions through TakeWarp.
std::unique_ptr<platform::Platform> Headless() {
    platform::RunOptions o;
    o.headless = true;
    return platform::CreateHeadlessPlatform(o);
}

TEST(KeyManager, EachLogicalKeyAnswersToItsPhysicalKeys) {
    struct Case {
        uint32_t key;
        std::vector<int> codes;
    } cases[] = {
        {key::kDecide, {kEnter, kNumpadEnter}},
        {key::kCancel, {kSpace}},
        {key::kUp, {kUp, kNumpad8}},
        {key::kDown, {kDown, kNumpad2}},
        {key::kLeft, {kLeft, kNumpad4}},
        {key::kRight, {kRight, kNumpad6}},
        {key::kShift, {kLeftShift, kRightShift}},
        {key::kControl, {kLeftCtrl, kRightCtrl}},
        {key::kPageUp, {kPageUp}},
        {key::kPageDown, {kPageDown}},
        {key::kHome, {kHome}},
        {key::kEnd, {kEnd}},
        {key::kZ, {kZ}},
        {key::kX, {kX}},
        {key::kC, {kC}},
        {key::kV, {kV}},
    };
    auto p = Headless();
    CKeyManager keys(*p);
    for (const Case& c : cases) {
        for (int code : c.codes) {
            p->input().keys[code] = true;
            EXPECT_EQ(keys.IsPressed(c.key), 1) << std::hex << c.key << " code " << code;
            // No other logical key sees this physical key.
            for (const Case& other : cases) {
                // The key's own row is skipped because it is held down at this moment.
                if (other.key == c.key) continue;
                EXPECT_EQ(keys.IsPressed(other.key), 0) << std::hex << other.key;
            }
            // Released before the next code is tried, so that each physical key is proved to work
            // alone.
            p->input().keys[code] = false;
            EXPECT_EQ(keys.IsPressed(c.key), 0);
        }
    }
    EXPECT_EQ(keys.IsPressed(0x2000), 0) << "a value with no key is never pressed";
}

TEST(KeyManager, MouseButtonsCountOnlyInsideTheBoundsBothEndsIncluded) {
    struct Case {
        int x, y;
        bool inside;
    } cases[] = {{0, 0, true},      {800, 600, true}, {801, 300, false},
                 {400, 601, false}, {-1, 10, false},  {400, 300, true}};
    auto p = Headless();
    CKeyManager keys(*p);
    // Both limits belong to the inside: x 800 still counts and 801 does not.
    keys.SetBounds(800, 600);
    for (const Case& c : cases) {
        p->input().cursorX = c.x;
        p->input().cursorY = c.y;
        p->input().buttons[0] = true;
        EXPECT_EQ(keys.IsPressed(key::kDecide), c.inside ? 1 : 0) << c.x << "," << c.y;
        p->input().buttons[0] = false;
        // This poll lets the manager see the release. Otherwise the cursor point would stay at
        // this press, and the next one would be judged by the old position.
        keys.IsPressed(key::kDecide);
        p->input().buttons[1] = true;
        EXPECT_EQ(keys.IsPressed(key::kCancel), c.inside ? 1 : 0) << c.x << "," << c.y;
        p->input().buttons[1] = false;
        keys.IsPressed(key::kCancel);
    }
}

TEST(KeyManager, CursorPointStaysWhereThePressWasWhileHeld) {
    auto p = Headless();
    CKeyManager keys(*p);
    p->input().cursorX = 100;
    p->input().cursorY = 200;
    p->input().buttons[0] = true;
    Point pt;
    ASSERT_EQ(keys.IsPressed(key::kDecide, &pt), 1);
    EXPECT_EQ(pt, (Point{100, 200}));
    // Only x moves, so the point expected after the release is (300, 200).
    p->input().cursorX = 300;
    keys.IsPressed(key::kDecide, &pt);
    EXPECT_EQ(pt, (Point{100, 200}));
    p->input().buttons[0] = false;
    // The poll that sees the release is not checked for its point; the new position is expected
    // from the poll after it.
    keys.IsPressed(key::kDecide, &pt);  // the release is noticed here
    keys.IsPressed(key::kDecide, &pt);
    EXPECT_EQ(pt, (Point{300, 200}));
}

TEST(KeyManager, WheelWordIsTheLastWheelMessage) {
    auto p = Headless();
    CKeyManager keys(*p);
    EXPECT_EQ(keys.IsPressed(key::kWheel), 0);
    EXPECT_EQ(keys.HandleMessage({platform::Msg::MouseWheel, 0x00780000}), 0);
    // The later message replaces the earlier one. If the words were added, these two would sum to
    // 0 in 32 bits. The return value 0 lets a hook list pass the message on to the next hook.
    EXPECT_EQ(keys.HandleMessage({platform::Msg::MouseWheel, 0xFF880000}), 0);
    EXPECT_EQ(keys.WheelWord(), 0xFF880000u);
    EXPECT_EQ(keys.IsPressed(key::kWheel), 1);
    // A wheel has no release to notice, so the pressed state is ended by an explicit clear.
    keys.ClearWheel();
    EXPECT_EQ(keys.IsPressed(key::kWheel), 0);
}

TEST(KeyManager, SdlScancodesMapToTheEngineScanCodes) {
    struct Case {
        int sdl, code;
    } cases[] = {
        {SDL_SCANCODE_RETURN, kEnter},
        {SDL_SCANCODE_KP_ENTER, kNumpadEnter},
        {SDL_SCANCODE_SPACE, kSpace},
        {SDL_SCANCODE_UP, kUp},
        {SDL_SCANCODE_KP_8, kNumpad8},
        {SDL_SCANCODE_DOWN, kDown},
        {SDL_SCANCODE_KP_2, kNumpad2},
        {SDL_SCANCODE_LEFT, kLeft},
        {SDL_SCANCODE_KP_4, kNumpad4},
        {SDL_SCANCODE_RIGHT, kRight},
        {SDL_SCANCODE_KP_6, kNumpad6},
        {SDL_SCANCODE_LSHIFT, kLeftShift},
        {SDL_SCANCODE_RSHIFT, kRightShift},
        {SDL_SCANCODE_LCTRL, kLeftCtrl},
        {SDL_SCANCODE_RCTRL, kRightCtrl},
        {SDL_SCANCODE_PAGEUP, kPageUp},
        {SDL_SCANCODE_PAGEDOWN, kPageDown},
        {SDL_SCANCODE_HOME, kHome},
        {SDL_SCANCODE_END, kEnd},
        {SDL_SCANCODE_Z, kZ},
        {SDL_SCANCODE_X, kX},
        {SDL_SCANCODE_C, kC},
        {SDL_SCANCODE_V, kV},
        {SDL_SCANCODE_A, 0},
        {SDL_SCANCODE_F1, 0},
    };
    // Keypad and arrow keys keep separate codes here and meet only in the logical key. Keys the
    // engine has no use for, such as A and F1, map to 0.
    for (const Case& c : cases) EXPECT_EQ(platform::ScanCodeFromSdl(c.sdl), c.code) << c.sdl;
}

TEST(CursorGlide, AxisSteps) {
    struct Case {
        int current, target, next;
    } cases[] = {
        {0, 1, 1},     // less than a pixel of step: snap
        {0, 2, 2},     // 0.932: snap
        {0, 3, 1},     // 1.398 truncated
        {0, 100, 46},  // 46.6 truncated
        {100, 0, 54},  // towards zero on the way down
        {50, 50, 50}, {0, -3, -1},
    };
    // The step is 0.466 of the distance, and it is the step that is truncated, not the position.
    // From 100 to 0 the step of -46.6 becomes -46 and gives 54, where truncating the position 53.4
    // would give 53. A step under one pixel jumps to the target, since it would otherwise truncate
    // to 0 and never arrive.
    for (const Case& c : cases)
        EXPECT_EQ(GlideAxis(c.current, c.target), c.next) << c.current << "->" << c.target;
}

TEST(CursorGlide, HundredPixelsTakeAboutEightTicksAndTheMainThreadWarps) {
    auto p = Headless();
    CMouse mouse(p->clock());
    mouse.SetEnabled(true);
    mouse.SetTarget({100, 0}, {0, 0}, true, {});
    int ticks = 0;
    std::vector<int> xs;
    // The limit of 50 keeps a glide that never arrives from hanging the test.
    while (mouse.Moving() && ticks < 50) {
        mouse.Tick();
        // Every tick of an unfinished glide leaves a new position to take, so the result can be
        // dereferenced here. Following the step rule from 0, the positions are 46, 71, 84, 91, 95,
        // 97, 98 and 100, which makes eight ticks.
        xs.push_back(mouse.TakeWarp()->x);
        ++ticks;
    }
    EXPECT_EQ(xs.back(), 100);
    EXPECT_GE(ticks, 7);
    EXPECT_LE(ticks, 9);
    EXPECT_FALSE(mouse.TakeWarp()) << "each position is warped to once";
}

TEST(CursorGlide, DisabledOrInactiveTargetsDoNothingAndScaledPointsMap) {
    auto p = Headless();
    CMouse mouse(p->clock());
    // Dropped because the mouse has not been enabled yet. The later call with false as its third
    // argument is dropped although it is enabled.
    mouse.SetTarget({10, 10}, {0, 0}, true, {});
    EXPECT_FALSE(mouse.Moving());
    mouse.SetEnabled(true);
    mouse.SetTarget({10, 10}, {0, 0}, false, {});
    EXPECT_FALSE(mouse.Moving());
    // Scaled full screen: 800x600 shown as 1440x1080 at x 240.
    mouse.SetTarget({400, 300}, {0, 0}, true, {true, 240, 0, 1440, 1080});
    std::optional<Point> last;
    for (int i = 0; i < 50 && mouse.Moving(); ++i) {
        mouse.Tick();
        // Each warp overwrites the one before, so last ends as the final position of the glide.
        last = mouse.TakeWarp();
    }
    ASSERT_TRUE(last);
    // The picture point is scaled and then shifted: 400 * 1440 / 800 + 240 = 960 and 300 * 1080 /
    // 600 + 0 = 540.
    EXPECT_EQ(*last, (Point{960, 540}));
}

TEST(CursorGlide, WorkerGlidesOnTheVirtualClockAndStops) {
    auto p = Headless();
    // The cast relies on the headless platform running on a VirtualClock, whose time moves when
    // the test advances it.
    auto& clock = static_cast<platform::VirtualClock&>(p->clock());
    CMouse mouse(p->clock());
    mouse.SetEnabled(true);
    ASSERT_EQ(mouse.Start(), 0);
    mouse.SetTarget({100, 100}, {0, 0}, true, {});
    // Each pass advances the clock by one and yields so that the worker thread can run. The number
    // of passes needed depends on thread scheduling, hence the large limit, which still ends the
    // loop if the worker stalls.
    for (int i = 0; i < 1000000 && mouse.Moving(); ++i) {
        clock.Advance(1);
        std::this_thread::yield();
    }
    EXPECT_FALSE(mouse.Moving());
    mouse.Stop();
    EXPECT_FALSE(mouse.Running());
}

// With the menu bar above the picture, the cursor point and the bounds count from below it, and a
// warp to a point of the picture lands that much lower in the window.
TEST(KeyManager, ThePictureBelowTheMenuBarIsWhereThePointIsCounted) {
    auto p = Headless();
    CKeyManager keys(*p);
    keys.SetPictureTop(24);
    p->input().cursorX = 100;
    p->input().cursorY = 30;
    keys.RefreshCursorPoint();
    // Window row 30 less the 24 rows of the bar is picture row 6.
    EXPECT_EQ(keys.CursorPoint(), (Point{100, 6}));
    p->input().cursorY = 10;  // on the bar
    p->input().buttons[0] = true;
    // Window row 10 counts as 10 - 24 = -14, above the picture, so the press is ignored.
    EXPECT_EQ(keys.IsPressed(key::kDecide), 0);
    p->input().buttons[0] = false;
    keys.IsPressed(key::kDecide);
    keys.WarpTo({50, 60});
    // The warp adds the bar back: 60 + 24 = 84. Refreshing afterwards subtracts it again and
    // returns the point that was asked for.
    EXPECT_EQ(p->input().cursorY, 84);
    keys.RefreshCursorPoint();
    EXPECT_EQ(keys.CursorPoint(), (Point{50, 60}));
}

}  // namespace
