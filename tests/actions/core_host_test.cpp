// The player actions in a started engine core: they act on the scene's windows, window buttons and
// script buttons, and post their wheel notches to the window's queue.
#include <gtest/gtest.h>

#include "app/action_text_wiring.h"
#include "app/app_base.h"
#include "platform/input_state.h"
#include "platform/text_codec.h"
#include "test_support.h"
#include "text/text_fixture.h"

namespace {

using namespace qor;

PictureObject Picture(int x, int y, int width, int frameHeight, int frames) {
    PictureObject p;
    p.kind = kKindColour;
    p.name = "pic";
    p.x = static_cast<int16_t>(x), p.y = static_cast<int16_t>(y);
    p.width = static_cast<int16_t>(width);
    p.height = static_cast<int16_t>(frameHeight * frames);
    p.framesMinus1 = static_cast<uint8_t>(frames - 1);
    p.pixels.assign(static_cast<size_t>(width) * p.height * 4, 0x80);
    return p;
}

struct Core {
    Core() {
        platform::RunOptions o;
        o.headless = true;
        platform = platform::CreateHeadlessPlatform(o);
        app = std::make_unique<CAppBase>(*platform);
        std::filesystem::create_directories(dir / "game");
        started = app->Startup(dir / "game");
        core = app->Core();
    }
    void Cursor(int x, int y) {
        platform->input().cursorX = x;
        platform->input().cursorY = y;
        keys().RefreshCursorPoint();
    }
    CKeyManager& keys() { return *app->Keys(); }
    SceneTables& tables() { return core->SceneState().Tables(); }

    qortest::TempDir dir;
    std::unique_ptr<platform::Platform> platform;
    std::unique_ptr<CAppBase> app;
    CQorBase* core = nullptr;
    bool started = false;
};

TEST(CoreActions, WindowsAndWindowButtonsAreTheScenes) {
    Core c;
    ASSERT_TRUE(c.started);
    MessageWindow w;
    w.x = 10, w.y = 420, w.width = 780, w.height = 170;
    w.state = kWindowShown;
    w.buttons.emplace_back();
    w.buttons[0].pic = Picture(620, 142, 72, 26, 3);
    w.buttons[0].action = "calllog";
    c.tables().windows.push_back(std::move(w));
    c.tables().currentWindow = 0;
    c.core->Frame().waitState = wait::kLineClick;

    c.core->Actions().CancelRelease();
    EXPECT_EQ(c.tables().windows[0].state, kWindowHidden);
    c.core->Actions().DecideRelease(true);
    EXPECT_EQ(c.tables().windows[0].state, kWindowShown) << "the click brings the window back";
    EXPECT_EQ(c.core->Frame().waitState, wait::kLineClick);

    while (c.platform->queue().Take()) {
    }
    c.Cursor(10 + 620 + 71, 420 + 142 + 25);  // the button's last pixel
    c.core->Actions().DecidePress();
    c.core->Actions().DecideRelease(true);
    auto m = c.platform->queue().Take();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->msg, platform::Msg::MouseWheel);
    EXPECT_EQ(m->wParam, kWheelBack);
    EXPECT_EQ(c.core->Frame().waitState, wait::kLineClick) << "the button's click does not advance";

    c.Cursor(100, 100);
    c.core->Actions().DecideRelease(true);
    EXPECT_EQ(c.core->Frame().waitState, wait::kNone);
}

TEST(CoreActions, ScriptButtonsTakeTheirStatesFromTheScene) {
    Core c;
    ASSERT_TRUE(c.started);
    Button b;
    static_cast<PictureObject&>(b) = Picture(290, 300, 220, 48, 3);
    b.frame = kButtonNormal;
    c.tables().buttons.push_back(b);
    Button hidden = b;
    hidden.frame = kButtonHidden;
    c.tables().buttons.push_back(hidden);
    c.core->Frame().waitState = wait::kButton;

    c.Cursor(400, 320);
    c.core->Actions().Hover();
    EXPECT_EQ(c.tables().buttons[0].frame, 1);
    c.core->Actions().DecidePress();
    EXPECT_EQ(c.tables().buttons[0].frame, 2);
    c.core->Actions().DecideRelease(true);
    EXPECT_EQ(c.core->Frame().waitState, wait::kNone);
    EXPECT_EQ(c.tables().buttons[1].frame, kButtonHidden);
}

TEST(CoreActions, TheBacklogPagesAreTheMessageTextsEntries) {
    Core c;
    ASSERT_TRUE(c.started);
    qor::testing::TextRig rig;
    WireActionsToText(c.core->ActionHost(), rig.text, [](int) { return Sjis("選ぶ"); });
    for (const char* line : {"一行目\\n", "二行目\\f", "三行目"}) rig.text.CaptureBacklog(Sjis(line));
    MessageWindow w;
    w.state = kWindowShown;
    c.tables().windows.push_back(std::move(w));
    c.tables().currentWindow = 0;
    c.core->Frame().waitState = wait::kLineClick;

    CoreActionHost& host = c.core->ActionHost();
    ASSERT_EQ(host.BacklogCount(), 3);
    EXPECT_FALSE(host.BacklogEntry(0).closesPage);
    EXPECT_TRUE(host.BacklogEntry(1).closesPage);
    EXPECT_FALSE(host.BacklogEntry(2).closesPage);
    c.core->Actions().WheelAction(kWheelBack);
    EXPECT_EQ(c.core->ActionState().backlogPos, 2) << "the page in progress is the newest";
    c.core->Actions().WheelAction(kWheelBack);
    EXPECT_EQ(c.core->ActionState().backlogPos, 0);
    c.core->Actions().CancelRelease();
    EXPECT_EQ(c.core->Frame().waitState, wait::kLineClick);
}

}  // namespace
