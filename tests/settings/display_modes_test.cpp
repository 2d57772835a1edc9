// The display modes: which one a display gets, the switches between them with what each sets
// (the screens' method, the mouse's mapping, the menu bar), and full screen given up to another
// program and taken back.
#include "app/display_modes.h"

#include <gtest/gtest.h>

#include "app/engine_rig.h"

namespace {

using namespace qor;
using platform::Msg;

TEST(DisplayModes, EachDisplayGetsItsFullScreen) {
    struct Case {
        Rect display;
        bool has800x600;
        int method;
        DisplayMethod want;
        Rect picture;
        bool startsWindowed;
    } cases[] = {
        // A display of exactly 800 pixels starts in full screen whatever the setting says.
        {{0, 0, 800, 600}, true, 0, DisplayMethod::FullScreenApi, {0, 0, 800, 600}, false},
        {{0, 0, 1920, 1080}, true, 0, DisplayMethod::FullScreenApi, {0, 0, 800, 600}, true},
        {{0, 0, 1920, 1080}, false, 0, DisplayMethod::FullScreenScaled, {240, 0, 1440, 1080}, true},
        {{0, 0, 1920, 1080}, true, 1, DisplayMethod::FullScreenScaled, {240, 0, 1440, 1080}, true},
        // Narrower than 4:3: bars above and below.
        {{0, 0, 1280, 1024}, false, 0, DisplayMethod::FullScreenScaled, {0, 32, 1280, 960}, true},
        {{0, 0, 1280, 1024}, true, 1, DisplayMethod::FullScreenScaled, {0, 32, 1280, 960}, true},
    };
    for (const Case& c : cases) {
        const FullScreenChoice f = ChooseFullScreen(c.method, c.display, c.has800x600);
        EXPECT_EQ(f.method, c.want) << c.display.width << "x" << c.display.height;
        EXPECT_EQ(f.picture, c.picture) << c.display.width << "x" << c.display.height;
        const bool scaled = c.want == DisplayMethod::FullScreenScaled;
        EXPECT_EQ(f.boundsWidth, scaled ? c.display.width : 800);
        SystemSettings s;
        EXPECT_EQ(StartsWindowed(s, c.display), c.startsWindowed) << c.display.width;
        s.windowed = 0;
        EXPECT_FALSE(StartsWindowed(s, c.display));
    }
}

class ModeSwitch : public ::testing::Test {
  protected:
    void SetUp() override {
        rig.Script("START", "::START\n:idle\nwait(100000)\n^jp(idle)\n::END\n");
        ASSERT_TRUE(rig.Start({}, 1000));
    }
    Engine& e() { return rig.engine(); }
    intptr_t Send(Msg msg, uintptr_t w = 0) { return rig.app->HandleMessage({msg, w}); }
    qortest::EngineRig rig;
};

TEST_F(ModeSwitch, ScaledFullScreenMapsTheMouseAndWindowedGivesItBack) {
    e().settings.fullScreenMethod = 1;
    EXPECT_EQ(Send(Msg::SysCommand, platform::kScMaximize), 1) << "the maximise itself is kept";
    EXPECT_TRUE(e().display.FullScreen());
    EXPECT_EQ(e().screens.method, DisplayMethod::FullScreenScaled);
    EXPECT_TRUE(e().actionHost.presenter.scaled);
    EXPECT_EQ(e().actionHost.presenter.fit, (Rect{240, 0, 1440, 1080}));
    EXPECT_EQ(e().window.Style(), kStylePopup);
    // The pointer at the top edge shows the menu bar over the picture; Alt does too.
    e().actionHost.ShowMenuBar(true);
    EXPECT_TRUE(e().display.MenuBarOverPicture());
    e().actionHost.ShowMenuBar(false);
    Send(Msg::SysKeyUp, platform::kVkMenu);
    EXPECT_TRUE(e().display.MenuBarOverPicture());
    Send(Msg::SysCommand, platform::kScMaximize);
    EXPECT_FALSE(e().display.FullScreen());
    EXPECT_EQ(e().screens.method, DisplayMethod::Windowed);
    EXPECT_FALSE(e().actionHost.presenter.scaled);
    EXPECT_FALSE(e().display.MenuBarOverPicture());
    EXPECT_EQ(e().window.Style(), kStyleWindowed);
    EXPECT_FALSE(e().menu.IsChecked(kMenuFullScreen));
}

TEST_F(ModeSwitch, AnotherProgramTakesTheFocusAndGivesItBack) {
    Send(Msg::SysCommand, platform::kScMaximize);
    ASSERT_TRUE(e().display.FullScreen());
    // Not while a dialog is open.
    e().dialogOpen = true;
    Send(Msg::ActivateApp, 0);
    EXPECT_TRUE(e().display.FullScreen());
    e().dialogOpen = false;
    Send(Msg::ActivateApp, 0);
    EXPECT_FALSE(e().display.FullScreen());
    EXPECT_TRUE(rig.platform->video().IsMinimised());
    // Activated while still minimised: nothing yet; once restored, full screen again.
    Send(Msg::Activate, platform::kActivateActive | 1u << 16);
    EXPECT_FALSE(e().display.FullScreen());
    rig.platform->video().Restore();
    Send(Msg::ActivateApp, 1);
    Send(Msg::Activate, platform::kActivateActive);
    EXPECT_TRUE(e().display.FullScreen());
    EXPECT_FALSE(rig.platform->video().IsMinimised());
    // An activation with nothing left behind changes nothing.
    Send(Msg::Activate, platform::kActivateActive);
    EXPECT_TRUE(e().display.FullScreen());
}

}  // namespace
