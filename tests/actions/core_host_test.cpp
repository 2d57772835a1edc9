// The player actions in a started engine core: they act on the scene's windows, window buttons and
// script buttons, and post their wheel notches to the window's queue.
#include <gtest/gtest.h>

#include <initializer_list>
#include <variant>

#include "app/app_base.h"
#include "input/logical_keys.h"
#include "platform/input_state.h"
#include "platform/text_codec.h"
#include "script/command_table.h"
#include "test_support.h"

namespace {

using namespace qor;

// Each test starts a real engine core on a headless platform, fills the scene tables by hand and
// sets the frame's wait state, then calls the player actions directly and checks tables, wait
// state, queue or sound slots. The cursor has to be placed before a press, hover or release, since
// the actions look up what lies under it. Script commands run through the registry where a test
// needs their effect on the engine. Pictures are built in memory as vertical strips of equal
// frames filled with one grey.
PictureObject Picture(int x, int y, int width, int frameHeight, int frames) {
    PictureObject p;
    p.kind = kKindColour;
    p.name = "pic";
    p.x = static_cast<int16_t>(x), p.y = static_cast<int16_t>(y);
    p.width = static_cast<int16_t>(width);
    // The height spans the whole strip while the count is stored less one: 3 frames of 26 give a
    // height of 78 and framesMinus1 of 2.
    p.height = static_cast<int16_t>(frameHeight * frames);
    p.framesMinus1 = static_cast<uint8_t>(frames - 1);
    p.pixels.assign(static_cast<size_t>(width) * p.height * 4, 0x80);
    return p;
}

// An engine core started over an otherwise empty game directory, with shortcuts into the parts the
// tests touch. Every test checks started before using core.
struct Core {
    Core() {
        platform::RunOptions o;
        o.headless = true;
        platform = platform::CreateHeadlessPlatform(o);
        app = std::make_unique<CAppBase>(*platform);
        std::filesystem::create_directories(dir / "game");
        // Kept as a flag because a fatal test assertion cannot be used in a constructor; the test
        // body asserts it instead.
        started = app->Startup(dir / "game");
        core = app->Core();
    }
    // Writes the platform's raw position first and then has the key manager refresh its point from
    // it, so both agree before an action runs.
    void Cursor(int x, int y) {
        platform->input().cursorX = x;
        platform->input().cursorY = y;
        keys().RefreshCursorPoint();
    }
    CKeyManager& keys() { return *app->Keys(); }
    SceneTables& tables() { return core->SceneState().Tables(); }
    SoundSystem& sound() { return core->Sound(); }
    bool SlotPlays(int slot) { return sound().manager.Slot(slot).Active(); }
    // A quiet tone as a loose sound file of the game.
    void Tone(const std::string& rel, double seconds) {
        qortest::WriteTone(dir / ("game/" + rel), seconds);
    }
    // Fills the argument slots from 0 upwards in the order given, each as an integer or a string,
    // and runs the command as a script line would. A failed assertion here leaves only this
    // helper, and the calling test goes on.
    void Command(int id, std::initializer_list<std::variant<int, std::string>> args) {
        ArgumentSlots a;
        a.Clear();
        int k = 0;
        for (const auto& v : args) {
            if (const int* i = std::get_if<int>(&v))
                a.SetInt(k++, *i);
            else
                a.SetString(k++, std::get<std::string>(v));
        }
        ASSERT_TRUE(core->Script().Registry().Run(id, a));
    }
    // One shown message window, current.
    void ShownWindow() {
        MessageWindow w;
        w.x = 10, w.y = 420, w.width = 780, w.height = 170;
        w.state = kWindowShown;
        tables().windows.push_back(std::move(w));
        // Index 0 is the window just added only while the table was empty before, so a test calls
        // this once and adds no window ahead of it.
        tables().currentWindow = 0;
    }

    // Members are destroyed in reverse order: the app goes before the platform it was built on,
    // and the directory goes last.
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
    c.core->Frame().waitState = kWaitLineClick;

    // With the window shown, cancel hides it. The next click is used up by showing it again, so
    // the line wait must survive that click.
    c.core->Actions().CancelRelease();
    EXPECT_EQ(c.tables().windows[0].state, kWindowHidden);
    c.core->Actions().DecideRelease(true);
    EXPECT_EQ(c.tables().windows[0].state, kWindowShown) << "the click brings the window back";
    EXPECT_EQ(c.core->Frame().waitState, kWaitLineClick);

    // Empties the queue of earlier messages, so that the message taken below can only come from
    // the button's click.
    while (c.platform->queue().Take()) {
    }
    // Window position, button offset and size less one add up to (701, 587). The 25 is the last
    // row of one 26-high frame, not of the 78-high strip.
    c.Cursor(10 + 620 + 71, 420 + 142 + 25);  // the button's last pixel
    c.core->Actions().DecidePress();
    c.core->Actions().DecideRelease(true);
    auto m = c.platform->queue().Take();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->msg, platform::Msg::MouseWheel);
    EXPECT_EQ(m->wParam, kWheelBack);
    EXPECT_EQ(c.core->Frame().waitState, kWaitLineClick) << "the button's click does not advance";

    // This point lies outside the window and its button, so the same release now ends the line
    // wait.
    c.Cursor(100, 100);
    c.core->Actions().DecideRelease(true);
    EXPECT_EQ(c.core->Frame().waitState, kWaitNone);
}

TEST(CoreActions, ScriptButtonsTakeTheirStatesFromTheScene) {
    Core c;
    ASSERT_TRUE(c.started);
    Button b;
    static_cast<PictureObject&>(b) = Picture(290, 300, 220, 48, 3);
    b.frame = kButtonNormal;
    c.tables().buttons.push_back(b);
    // The copy keeps the same rectangle, so the cursor is over both buttons; the hidden one must
    // neither react nor change its frame.
    Button hidden = b;
    hidden.frame = kButtonHidden;
    c.tables().buttons.push_back(hidden);
    c.core->Frame().waitState = kWaitButton;

    c.Cursor(400, 320);
    c.core->Actions().Hover();
    EXPECT_EQ(c.tables().buttons[0].frame, 1);
    c.core->Actions().DecidePress();
    EXPECT_EQ(c.tables().buttons[0].frame, 2);
    c.core->Actions().DecideRelease(true);
    EXPECT_EQ(c.core->Frame().waitState, kWaitNone);
    EXPECT_EQ(c.tables().buttons[1].frame, kButtonHidden);
}

TEST(CoreActions, TheBacklogPagesAreTheMessageTextsEntries) {
    Core c;
    ASSERT_TRUE(c.started);
    CMessageText& text = c.core->Text();
    // The doubled backslash leaves a backslash and a letter in the text. The entry ending in \f
    // closes its page, so entries 0 and 1 form one page and entry 2 the page in progress.
    for (const char* line : {"一行目\\n", "二行目\\f", "三行目"}) text.CaptureBacklog(Sjis(line));
    MessageWindow w;
    w.state = kWindowShown;
    c.tables().windows.push_back(std::move(w));
    c.tables().currentWindow = 0;
    c.core->Frame().waitState = kWaitLineClick;

    adapters::ActionHost& host = c.core->ActionHost();
    ASSERT_EQ(host.BacklogCount(), 3);
    EXPECT_FALSE(host.BacklogEntry(0).closesPage);
    EXPECT_TRUE(host.BacklogEntry(1).closesPage);
    EXPECT_FALSE(host.BacklogEntry(2).closesPage);
    c.core->Actions().WheelAction(kWheelBack);
    EXPECT_EQ(c.core->ActionState().backlogPos, 2) << "the page in progress is the newest";
    // One more notch goes back by a page, not by an entry: from 2 past entry 1 to 0, where the
    // closed page begins.
    c.core->Actions().WheelAction(kWheelBack);
    EXPECT_EQ(c.core->ActionState().backlogPos, 0);
    c.core->Actions().CancelRelease();
    EXPECT_EQ(c.core->Frame().waitState, kWaitLineClick);
}

TEST(CoreActions, CancelInAButtonWaitAnswersTheRbtnNumber) {
    Core c;
    ASSERT_TRUE(c.started);
    c.core->Frame().waitState = kWaitButton;
    c.core->Actions().CancelRelease();
    EXPECT_EQ(c.core->Frame().waitState, kWaitButton) << "no cancel value yet";

    c.Command(cmd::rbtn, {2});
    c.core->Actions().CancelRelease();
    EXPECT_EQ(c.core->Frame().waitState, kWaitNone);
    EXPECT_EQ(c.core->Script().Reg().tag, kTagInt);
    EXPECT_EQ(c.core->Script().Reg().i, 2);

    c.Command(cmd::btnreset, {-1});
    // The wait is set again because the cancel above ended it; without this the last check would
    // not test the cleared value.
    c.core->Frame().waitState = kWaitButton;
    c.core->Actions().CancelRelease();
    EXPECT_EQ(c.core->Frame().waitState, kWaitButton) << "btnreset(-1) clears it";
}

TEST(CoreActions, AClickStopsTheVoiceOnlyWithTheSetting) {
    Core c;
    ASSERT_TRUE(c.started);
    c.Tone("cv/vo001.wav", 3);
    c.ShownWindow();
    c.Cursor(100, 100);
    // Setting 1 runs first and must stop the voice, setting 0 must leave it playing. The voice is
    // requested anew in each pass, and the 3-second tone outlasts the checks.
    for (int setting : {1, 0}) {
        c.sound().settings.stopVoiceOnClick = setting;
        c.sound().channels.SoundRequest("cv", "vo001", 1, 0);
        ASSERT_TRUE(c.SlotPlays(kSlotVoice));
        c.core->Frame().waitState = kWaitLineClick;
        c.core->Actions().DecideRelease(true);
        EXPECT_EQ(c.core->Frame().waitState, kWaitNone);
        EXPECT_EQ(c.SlotPlays(kSlotVoice), setting == 0) << setting;
    }
}

TEST(CoreActions, SkippingEndsTheEffectWaitAndStopsVoiceAndEffect) {
    Core c;
    ASSERT_TRUE(c.started);
    c.Tone("se/hit.wav", 2);
    c.Tone("cv/vo001.wav", 3);
    c.sound().channels.SoundRequest("cv", "vo001", 1, 0);
    c.Command(cmd::seon, {std::string("hit"), 1, 0});
    // The wait comes from the seon command itself, so the key has a genuine effect wait to end.
    ASSERT_EQ(c.core->Frame().waitState, kWaitEffect);
    ASSERT_TRUE(c.SlotPlays(kSlotFirstEffect));
    c.core->Actions().KeyAction(key::kControl);
    EXPECT_EQ(c.core->Frame().waitState, kWaitNone);
    EXPECT_FALSE(c.SlotPlays(kSlotFirstEffect));
    EXPECT_FALSE(c.SlotPlays(kSlotVoice));
}

TEST(CoreActions, ABacklogClickReplaysTheEntrysVoiceUntilTheBacklogCloses) {
    Core c;
    ASSERT_TRUE(c.started);
    c.Tone("cv/ko001.wav", 3);
    CMessageText& text = c.core->Text();
    for (const char* line : {"一行目\\n", "二行目\\f"}) text.CaptureBacklog(Sjis(line));
    // Captured lines get their voice by hand here, on the second entry only.
    text.State().backlog[1].voice = "ko001";
    c.ShownWindow();
    c.core->Frame().waitState = kWaitLineClick;
    c.core->Actions().WheelAction(kWheelBack);
    ASSERT_TRUE(c.core->Actions().BacklogShown());

    BacklogEntry& voiced = text.State().backlog[1];
    // The cursor at (400, 120) falls inside this rectangle, which makes the release a click on the
    // voiced entry.
    voiced.place = Rect::FromCorners(50, 100, 750, 140);
    c.Cursor(400, 120);
    c.core->Actions().DecideRelease(true);
    ASSERT_TRUE(c.SlotPlays(kSlotVoice));
    EXPECT_EQ(c.sound().manager.Slot(kSlotVoice).Name(), "ko001.wav");
    c.core->Actions().CancelRelease();
    EXPECT_FALSE(c.core->Actions().BacklogShown());
    EXPECT_FALSE(c.SlotPlays(kSlotVoice)) << "leaving the backlog stops the replay";
}

TEST(CoreActions, AButtonsLabelIsDrawnAgainOverItsNewFrame) {
    Core c;
    ASSERT_TRUE(c.started);
    Button b;
    static_cast<PictureObject&>(b) = Picture(290, 300, 220, 48, 3);
    b.frame = kButtonNormal;
    b.label = Sjis("はじめから");
    b.labelX = 40, b.labelY = 12;
    c.tables().buttons.push_back(b);
    c.core->Frame().waitState = kWaitButton;
    c.Cursor(400, 320);
    c.core->Actions().Hover();
    ASSERT_EQ(c.tables().buttons[0].frame, 1);

    const uint32_t* front = c.core->FrontScreen();
    int ink = 0;
    // Picture fills its pixels with 0x80 bytes, so any other colour within the 220 x 48 frame
    // counts as ink.
    for (int y = 300; y < 348; ++y)
        for (int x = 290; x < 510; ++x) ink += (front[y * 800 + x] & 0xFFFFFF) != 0x808080;
    EXPECT_GT(ink, 50) << "the label's glyphs over the hover frame";
    EXPECT_EQ(front[347 * 800 + 509] & 0xFFFFFF, 0x808080u) << "the frame around the label";
}

// In the scaled full-screen method the window shows the picture in the presenter's rectangle: the
// cursor is mapped into the picture and warps are mapped back out.
TEST(CoreActions, TheScaledPictureMapsTheCursorBothWays) {
    Core c;
    ASSERT_TRUE(c.started);
    c.core->ActionHost().presenter = {true, 240, 0, 1440, 1080};  // a 1920 x 1080 display
    // The bounds follow the display, since cursor positions such as x 960 now exceed the 800-wide
    // scene.
    c.keys().SetBounds(1920, 1080);
    c.ShownWindow();
    Button b;
    static_cast<PictureObject&>(b) = Picture(290, 300, 220, 48, 3);
    b.frame = kButtonNormal;
    c.tables().buttons.push_back(b);
    c.core->Frame().waitState = kWaitButton;

    // The picture is scaled by 1.8 and starts at x 240, so scene (400, 320) lies at display (960,
    // 576).
    c.Cursor(240 + 400 * 1440 / 800, 320 * 1080 / 600);
    EXPECT_EQ(c.core->ActionHost().CursorScene(), (Point{400, 320}));
    c.core->Actions().Hover();
    EXPECT_EQ(c.tables().buttons[0].frame, 1);

    c.Cursor(10, 10);
    c.core->Actions().KeyAction(key::kDown);  // selects the button: the cursor goes to its centre
    EXPECT_EQ(c.platform->input().cursorX, 240 + 400 * 1440 / 800);
    // The centre row is 300 + 48 / 2 = 324. Scaled it is 583.2, cut to 583, and mapping 583 back
    // gives 323.8, cut to 323.
    EXPECT_EQ(c.platform->input().cursorY, 324 * 1080 / 600);
    EXPECT_EQ(c.core->ActionHost().CursorScene(), (Point{400, 323}))
        << "integer division both ways";
}

}  // namespace
