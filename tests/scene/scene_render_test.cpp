// Composition and the per-frame update: drawing by kind and blend mode, animation steps, the wait
// icons, the flags that hold the picture back, the window cross-fade and the gauge operation.
#include <filesystem>

#include "scene/scene_fixture.h"
#include "test_support.h"

namespace qor::test {
namespace {

// Stands in for the wave and particle effects and draws nothing. Each draw call leaves a word in
// calls, with a plus sign when the scene asked the effect to move on a step, so a test can check
// order, number and advance flag in one comparison.
struct EffectsStub : ISceneEffects {
    bool wave = false, particles = false;
    std::vector<std::string> calls;
    bool WaveRunning() override { return wave; }
    void DrawWave(const CBuffer&, const CBuffer&, bool advance) override {
        calls.push_back(advance ? "wave+" : "wave");
    }
    bool ParticlesOn() override { return particles; }
    void DrawParticles(const CBuffer&, bool advance) override {
        calls.push_back(advance ? "particles+" : "particles");
    }
};

class RenderTest : public SceneTest {
  protected:
    // The body runs after the effects member is constructed, so the link points at a finished
    // object. Calls the scene makes through effectsSide land in this stub.
    RenderTest() { effectsSide.to = &effects; }
    EffectsStub effects;
};

// Both surfaces start out dirty, so the zero pixels prove that Compose painted over them. The
// particle call is recorded although the stub's particles flag is false: composing asks for the
// particles regardless and lets them advance one step.
TEST_F(RenderTest, EmptySceneIsTheFillColourWithParticlesOnTop) {
    Fill(screens.scene, 0, 0, 800, 600, 0x123456);
    Fill(screens.overlay, 0, 0, 800, 600, 0x123456);
    scene->Compose(false);
    EXPECT_EQ(At(screens.scene, 400, 300), 0u);
    EXPECT_EQ(At(screens.overlay, 0, 599), 0u);
    EXPECT_EQ(effects.calls, std::vector<std::string>{"particles+"});
}

// The overlay is filled with grey before each compose, and the probe at (700, 500) lies outside a
// 640x480 picture but inside an 800x600 one. The value found there tells a clear (0), a covering
// copy (blue) and an untouched surface (grey) apart.
TEST_F(RenderTest, BackgroundClearsOnlyWhatItDoesNotCover) {
    Run(cmd::spr, {1});
    struct Case {
        int kind, w, h, blend;
        uint32_t outside;  // overlay pixel (700, 500) after composing over grey
    } cases[] = {
        {kKindColour, 640, 480, 0, 0},            // smaller: cleared to black first
        {kKindColour, 800, 600, 0, 0x0000FF},     // covers: drawn with Copy
        {kKindRunLength, 640, 480, 0, 0x808080},  // alpha pictures never clear
    };
    // The picture is replaced under the same name, so bgon has to run again in each round for the
    // background to take the new one.
    for (const Case& c : cases) {
        pictures["bg"] = Solid(c.kind, c.w, c.h, 0xFF0000FF);
        Run(cmd::bgon, {"bg", 0, 0});
        Fill(screens.overlay, 0, 0, 800, 600, 0x808080);
        scene->Compose(false);
        EXPECT_EQ(At(screens.overlay, 700, 500), c.outside) << c.kind << " " << c.w;
        EXPECT_EQ(At(screens.scene, 700, 500), c.outside);
    }
    // Additive drawing of a covering picture clears first, so it shows the picture alone.
    pictures["bg"] = Solid(kKindColour, 800, 600, 0xFF000010);
    Run(cmd::bgon, {"bg", 0, 0});
    // Without the clear, adding 0x10 of blue to the grey would give 0x808090 instead of 0x000010.
    t().sprites[0].blendMode = kBlendAdd;
    Fill(screens.overlay, 0, 0, 800, 600, 0x808080);
    scene->Compose(false);
    EXPECT_EQ(At(screens.scene, 10, 10), 0x000010u);
}

// Draws one half-transparent pixel colour in four blend modes over the same grey. For red in alpha
// mode: 0x40 + ((0xFF - 0x40) x 0x80 >> 8) = 64 + 95 = 0x9F. Green lies below the background, so
// its term is negative: 64 - 16 = 0x30.
TEST_F(RenderTest, SpriteBlendModes) {
    // Background B, G, R = 0x40; the sprite is (B 0x80, G 0x20, R 0xFF) at alpha 0x80.
    struct Case {
        int blend;
        uint32_t expected;
    } cases[] = {
        {kBlendAlpha, 0x9F3060},   // d + ((s - d) x A) >> 8, vector path on an even width
        {kBlendAdd, 0xFF60C0},     // min(255, d + s)
        {kBlendBlack, 0x202020},   // d + ((0 - d) x A) >> 8
        {kBlendColour, 0x684C30},  // towards the sprite's colour (R 0x90, G 0x58, B 0x20)
    };
    Run(cmd::spr, {2});
    pictures["bg"] = Solid(kKindColour, 800, 600, 0xFF404040);
    pictures["s"] = Solid(kKindRunLength, 2, 2, 0x80FF2080);
    Run(cmd::bgon, {"bg", 0, 0});
    Run(cmd::chon, {1, "s", 10, 10, 0, 0});
    // The sprite's own colour matters in the colour mode alone. There red goes from 0x40 towards
    // 0x90 by half the distance, 64 + 40 = 0x68; the other three expected values do not contain
    // it.
    t().sprites[1].red = 0x90;
    t().sprites[1].green = 0x58;
    t().sprites[1].blue = 0x20;
    for (const Case& c : cases) {
        // Property 5 of ch is the blend mode. Compose starts again from the background, so the
        // results of earlier rounds do not add up.
        Run(cmd::ch, {1, 5, c.blend});
        scene->Compose(false);
        EXPECT_EQ(At(screens.scene, 10, 10), c.expected) << c.blend;
        // The sprite covers x = 10 and 11, so x = 12 is the first column beyond it and must still
        // show the background. This catches a row loop that writes too far.
        EXPECT_EQ(At(screens.scene, 12, 10), 0x404040u);
    }
}

// Compose's argument decides whether system sprites take part. The button and the system sprite
// share the corner (0, 0), which makes the drawing order visible in a single pixel.
TEST_F(RenderTest, SystemSpritesDrawOverButtonsAndAtWindowOpacity) {
    Run(cmd::spr, {3});
    Run(cmd::btn, {1});
    pictures["bg"] = Solid(kKindColour, 800, 600, 0xFF000000);
    pictures["b"] = Solid(kKindColour, 4, 12, 0xFF0000FF);
    pictures["sys"] = Solid(kKindRunLength, 2, 2, 0xFFFFFFFF);
    Run(cmd::bgon, {"bg", 0, 0});
    Run(cmd::btnset, {0, "b", 0, 0, "Go", 3, 4});
    Run(cmd::chon, {2, "sys", 0, 0, 0, 0});
    // Property 4 with a value other than 0 turns the sprite into a system sprite. It is the last
    // sprite here, so the order check has nothing to report, as the empty boxes() at the end
    // confirms.
    Run(cmd::ch, {2, 4, 2});
    scene->Compose(false);
    // Composed without system sprites, the corner shows the button's blue although sprite 2 is
    // switched on.
    EXPECT_EQ(At(screens.scene, 0, 0), 0x0000FFu);
    EXPECT_EQ(text.labels, std::vector<std::string>{"3,4 Go"});
    scene->Compose(true);
    // Opacity 70 % of 255 = 178; alpha 255 x 178 >> 8 = 177, halved to 88: 255 x 88 >> 7 = 175.
    EXPECT_EQ(At(screens.scene, 0, 0), 0xAFAFFFu);
    // The sprite is 2 pixels wide and the button 4, so x = 3 shows the button unblended.
    EXPECT_EQ(At(screens.scene, 3, 0), 0x0000FFu);
    EXPECT_TRUE(boxes().empty());
}

// System sprites have to come after the normal ones. The check runs in Compose whether or not
// system sprites are drawn, and reports each normal sprite that follows a system one.
TEST_F(RenderTest, SystemSpriteBeforeANormalOneIsReportedAtEveryCompose) {
    Run(cmd::spr, {4});
    Run(cmd::ch, {1, 4, 1});
    scene->Compose(false);
    scene->Compose(true);
    const std::string message =
        "QOR|スプライトナンバー 2 より後のスプライトで通常スプライトを使用しています。\n"
        "システムスプライトを指定してください。";
    ASSERT_EQ(boxes().size(), 4u);  // sprites 2 and 3, twice
    EXPECT_EQ(boxes()[0], message);
    boxes().clear();
    // Sprite 1 becomes normal again and the last sprite becomes the system one, which restores the
    // required order and silences the report.
    Run(cmd::ch, {1, 4, 0});
    Run(cmd::ch, {3, 4, 1});
    scene->Compose(false);
    EXPECT_TRUE(boxes().empty());
}

// Each redraw shows the current frame and moves the sequence on, so the first redraw shows frame 0
// and the fourth starts again after three frames. The colours 1, 2 and 3 identify the frames.
TEST_F(RenderTest, AnimationStepsOnEveryDraw) {
    Run(cmd::spr, {2});
    pictures["bg"] = Solid(kKindColour, 800, 600, 0xFF000000);
    pictures["a"] = Animation(4, 4, {0xFF000001, 0xFF000002, 0xFF000003}, {{0, {0, 1, 2}}});
    Run(cmd::bgon, {"bg", 0, 0});
    Run(cmd::chon, {1, "a", 0, 0, 0, 0});
    Run(cmd::ch, {1, 5, kBlendAdd});  // over black: the frame's own colour
    std::vector<uint32_t> shown;
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(scene->IdleRedraw());
        shown.push_back(At(screens.front, 1, 1));
    }
    EXPECT_EQ(shown, (std::vector<uint32_t>{1, 2, 3, 1, 2}));
}

// IdleRedraw returns whether it had anything to redraw: a still background gives false, running
// particles or an animation give true. Update is then checked for what it repaints in the shown,
// faded and backlog states.
TEST_F(RenderTest, IdleRedrawWaitsForTheTransitionAndForAnimation) {
    Run(cmd::spr, {2});
    Run(cmd::wnd, {1});
    pictures["bg"] = Solid(kKindColour, 800, 600, 0xFF000000);
    pictures["a"] = Animation(4, 4, {0xFFFFFFFF, 0xFF808080}, {{0, {0, 1}}});
    Run(cmd::bgon, {"bg", 0, 0});
    EXPECT_FALSE(scene->IdleRedraw());  // nothing moves
    effects.particles = true;
    EXPECT_TRUE(scene->IdleRedraw());
    effects.particles = false;
    Run(cmd::chon, {1, "a", 0, 0, 0, 0});
    // The animated sprite would now justify a redraw, but a pending scene change holds it back, so
    // that the new composition does not reach the screen ahead of its transition.
    flags.scenePending = 1;
    EXPECT_FALSE(scene->IdleRedraw());
    flags.scenePending = 0;
    Fill(screens.front, 0, 0, 800, 600, 0x0000FF);
    // The state is set directly, without wndon, so no fade runs and the counted window redraw
    // comes from Update alone.
    t().windows[0].state = kWindowShown;
    scene->Update();
    EXPECT_EQ(At(screens.front, 100, 100), 0u);
    EXPECT_EQ(text.windowRedraws, 1);
    flags.faded = 1;  // after "bout" the screen stays as it is
    Fill(screens.front, 0, 0, 800, 600, 0x0000FF);
    scene->Update();
    // Fill and At use opposite byte orders: 0x0000FF written by Fill is read back as 0xFF0000. The
    // value therefore means that the front screen was left untouched.
    EXPECT_EQ(At(screens.front, 100, 100), 0xFF0000u);
    flags.faded = 0;
    // In the backlog wait the text player is redrawn instead of the message window, so
    // windowRedraws stays at 1.
    frame.waitState = kWaitBacklog;
    scene->Update();
    EXPECT_EQ(text.playerRedraws, 1);
    EXPECT_EQ(text.windowRedraws, 1);
}

// Runs two wait icons of one window. The wait state picks the icon, and the window's position is
// added to the icon's offset: 100 + 10 and 200 + 20 put the click icon at (110, 220), so the probe
// at (112, 222) falls inside its 8x8 frame.
TEST_F(RenderTest, WaitIconsCountDownTheirFrames) {
    Run(cmd::wnd, {1});
    MessageWindow& w = t().windows[0];
    w.state = kWindowShown;
    w.x = 100;
    w.y = 200;
    // Four square frames; frame k has red 16 (k + 1), drawn opaque as 16 (k + 1) - 1.
    pictures["click"] = MakePicture(kKindRunLength, 8, 32,
                                    [](int, int y) { return 0xFF000000u | (y / 8 + 1) << 20; });
    // Transparent on its left half.
    pictures["page"] =
        MakePicture(kKindRunLength, 8, 8, [](int x, int) { return x < 4 ? 0x80u : 0xFF000080u; });
    Run(cmd::wnd, {0, 7, "click", 10, 20});
    Run(cmd::wnd, {0, 8, "page"});
    // The page icon gets its offset straight in the record. It now covers x = 140 to 147 from y =
    // 200 on; x = 146 falls on its opaque half and x = 141 on its transparent half.
    w.pageIcon.x = 40;
    frame.waitState = kWaitLineClick;  // the line wait shows the click icon
    std::vector<uint32_t> frames;
    for (int i = 0; i < 6; ++i) {
        scene->Update();
        frames.push_back(At(screens.front, 112, 222));
        // The icon moves by time: 66 ms are enough for one frame. It starts with the last frame
        // (red 0x40, drawn as 0x3F), counts down to the first and wraps round after four.
        clock().SleepMs(66);
    }
    EXPECT_EQ(frames,
              (std::vector<uint32_t>{0x3F0000, 0x2F0000, 0x1F0000, 0x0F0000, 0x3F0000, 0x2F0000}));
    frame.waitState = kWaitPageClick;  // the page wait shows the page icon
    // The front screen is dirtied so that three cases can be told apart: drawn by the icon,
    // restored beneath its transparent half, and never touched.
    Fill(screens.front, 0, 0, 800, 600, 0x123456);
    scene->Update();
    EXPECT_EQ(At(screens.front, 146, 202), 0x7Fu);
    EXPECT_EQ(At(screens.front, 141, 202), 0u);         // restored from the base screen first
    EXPECT_EQ(At(screens.front, 112, 222), 0x563412u);  // the other icon is left alone
}

// wndon and wndoff return when their fade is over, so the clock read around the call gives its
// length. The window covers (100, 500) to (299, 549): the probe at (150, 520) lies inside it and
// (50, 50) outside.
TEST_F(RenderTest, WindowFadeTakesItsTimeUnlessSkipped) {
    Run(cmd::spr, {1});
    Run(cmd::wnd, {1});
    pictures["bg"] = Solid(kKindColour, 800, 600, 0xFF00FF00);
    pictures["frame"] = Solid(kKindColour, 200, 50, 0xFF0000FF);
    Run(cmd::bgon, {"bg", 0, 0});
    Run(cmd::wnd, {0, 2, 100, 500});
    Run(cmd::wnd, {0, 6, "frame", 0, 0});
    // The fade needs a composed scene to start from; the window is not part of it, which the
    // checks on base and scene rely on.
    scene->Compose(false);
    CopyRect(screens.scene, screens.overlay, 0, 0, 799, 599, 0, 0);
    const uint32_t start = clock().NowMs();
    Run(cmd::wndon, {0});
    // Although the argument is 0, the fade lasts at least 100 ms. The upper limit leaves room for
    // the last step to run past that time.
    EXPECT_GE(clock().NowMs() - start, 100u);
    EXPECT_LT(clock().NowMs() - start, 140u);
    EXPECT_EQ(t().windows[0].state, kWindowShown);
    EXPECT_EQ(At(screens.front, 150, 520), 0x0000FFu);
    EXPECT_EQ(At(screens.base, 150, 520), 0x00FF00u)
        << "the base screen keeps the scene without it";
    EXPECT_EQ(At(screens.front, 50, 50), 0x00FF00u);
    EXPECT_EQ(At(screens.scene, 150, 520), 0x00FF00u);  // composed again without the window
    EXPECT_EQ(frame.waitState, 0u);
    Run(cmd::wndon, {0});  // already shown: nothing
    // This advance mode counts as skipping. The window must still reach its final state and
    // picture, just without spending the 500 given to wndoff.
    frame.textAdvanceMode = 4;
    const uint32_t skipStart = clock().NowMs();
    Run(cmd::wndoff, {500});
    EXPECT_LT(clock().NowMs() - skipStart, 2u);
    EXPECT_EQ(t().windows[0].state, kWindowOff);
    EXPECT_EQ(At(screens.front, 150, 520), 0x00FF00u);

    // With no current window wndon reports the problem and does nothing else. The comparison
    // covers the whole list, so it also shows that the fades above reported nothing.
    t().currentWindow = -1;
    Run(cmd::wndon, {0});
    EXPECT_EQ(boxes(),
              std::vector<std::string>{"デバッグ|カレントウィンドウが指定されていません。"});
}

// ggon puts a gauge operation into the queue, and Update advances it by elapsed time. The gauge is
// 100 pixels wide and takes 200 ms, so after 100 ms it reaches 100 x 100 / 200 = 50 pixels: x = 49
// is lit and x = 50 is not.
TEST_F(RenderTest, TimedGaugeGrowsThroughTheQueue) {
    Run(cmd::gg, {1});
    Run(cmd::gg, {0, 1, 100, 1});
    Run(cmd::gg, {0, 4, 100});
    Run(cmd::gg, {0, 7, 100});
    Run(cmd::gg, {0, 6, 0xFFFFFF});
    Run(cmd::ggon, {0, 200});
    ASSERT_EQ(ops.Current().kind, kOpGauge);
    scene->Update();
    EXPECT_EQ(At(screens.front, 0, 0), 0u);
    clock().SleepMs(100);
    scene->Update();
    EXPECT_EQ(At(screens.front, 49, 0), 0xFFFFFFu);
    EXPECT_EQ(At(screens.front, 50, 0), 0u);
    clock().SleepMs(100);
    scene->Update();
    EXPECT_EQ(At(screens.front, 99, 0), 0xFFFFFFu);
    // Once the full width has been drawn, the operation leaves the queue in the same Update, and
    // kind 0 means that nothing is current.
    EXPECT_EQ(ops.Current().kind, 0);
}

// Covers the two ways a cell group is driven: by a random wait between runs, and by the timeline
// of the voice being played. The probe at (2, 0) is where both cells of the group are placed, so
// its blue value, 2 or 3, tells which step is showing.
TEST_F(RenderTest, CellGroupsWaitAtRandomOrFollowTheVoice) {
    // Hands out the timeline only while on is set; a null pointer tells the scene that no voice is
    // playing, which is the state during the first half of the test.
    struct Voice : ILipSyncSource {
        LipSyncTimeline timeline;
        bool on = false;
        const LipSyncTimeline* Current() override { return on ? &timeline : nullptr; }
    } voice;
    lipSync.to = &voice;
    host.random = [] { return 2; };  // waits of 3 draws
    // A 4x4 base frame of black, and two 1x1 cells at (2, 0) for the group.
    Picture p;
    p.kind = kKindAnimCells;
    p.width = 4;
    p.height = 4;
    for (uint32_t c : {0xFF000000u, 0xFF000002u, 0xFF000003u}) {
        CellPicture f;
        f.width = f.height = 1;
        f.x = 2;
        f.pixels = Bytes({c});
        p.cells.push_back(f);
    }
    // The loop made three equal 1x1 cells; the first is now widened into the 4x4 base that the
    // group's cells are drawn over.
    p.cells[0].x = 0;
    p.cells[0].width = p.cells[0].height = 4;
    p.cells[0].pixels = Bytes(std::vector<uint32_t>(16, 0xFF000000u));
    SetSequences(p, {{0, {0}}, {0, {1, 2}}});
    pictures["cells"] = p;
    Run(cmd::spr, {2});
    pictures["bg"] = Solid(kKindColour, 800, 600, 0xFF000000);
    Run(cmd::bgon, {"bg", 0, 0});
    Run(cmd::chon, {1, "cells", 0, 0, 0, 0});
    Run(cmd::ch, {1, 5, kBlendAdd});
    std::vector<uint32_t> shown;
    for (int i = 0; i < 7; ++i) {
        scene->IdleRedraw();
        shown.push_back(At(screens.front, 2, 0));
    }
    // Three draws waiting on step 0, one run through both steps, then a new wait.
    EXPECT_EQ(shown, (std::vector<uint32_t>{2, 2, 2, 3, 2, 2, 2}));

    // Mode 2 makes the second group follow the voice instead of the random wait.
    SetSequences(p, {{0, {0}}, {2, {1, 2}}});
    p.sequences[1].repeat = 1;  // the sound layer marks the talking group as running
    pictures["cells"] = p;
    // The sprite has to be switched on again to take up the changed picture; the entry in pictures
    // is only the source it is loaded from.
    Run(cmd::chon, {1, "cells", 0, 0, 0, 0});
    voice.on = true;
    voice.timeline.voiceStartMs = clock().NowMs();
    // The pair of -1 closes the list, so the one real span lasts from 0 to 100 ms after the voice
    // start.
    voice.timeline.spans = {{0, 100}, {-1, -1}};
    voice.timeline.tailMs = 300;
    shown.clear();
    for (int i = 0; i < 5; ++i) {
        scene->IdleRedraw();
        shown.push_back(At(screens.front, 2, 0));
        // The sleeps put the draws at 0, 100, 300, 400 and 500 ms. The draws at 100 and 300 hold
        // step 1; the one at 400 moves again because the span's end plus the tail, 100 + 300, has
        // been reached.
        clock().SleepMs(i == 1 ? 200 : 100);
    }
    // Moving inside the first span, held after it, moving again once the end's 300 ms are past.
    EXPECT_EQ(shown, (std::vector<uint32_t>{3, 3, 3, 2, 3}));
}

// anmnum lets the old sequence play on until it arrives at the frame the new one begins with, so
// the picture does not jump. Sequence 1 begins with frame 2, so frames 0 and 1 are shown first.
TEST_F(RenderTest, AnmnumWaitsForTheFirstFrameOfTheNewSequence) {
    Run(cmd::spr, {2});
    pictures["bg"] = Solid(kKindColour, 800, 600, 0xFF000000);
    Picture a =
        Animation(4, 4, {0xFF000001, 0xFF000002, 0xFF000003}, {{0, {0, 1, 2}}, {0, {2, 0}}});
    pictures["a"] = a;
    Run(cmd::bgon, {"bg", 0, 0});
    Run(cmd::chon, {1, "a", 0, 0, 0, 0});
    Run(cmd::ch, {1, 5, kBlendAdd});
    const uint32_t start = clock().NowMs();
    Run(cmd::anmnum, {1, 9});  // limited to the last sequence
    EXPECT_EQ(t().sprites[1].currentSequence, 1);
    EXPECT_EQ(t().sprites[1].currentStep, 0);
    EXPECT_EQ(At(screens.front, 0, 0), 2u);  // it stopped after showing frame 1, before frame 2
    // Two frames are shown on the way, and the call waits for them, which takes at least 64 ms
    // together.
    EXPECT_GE(clock().NowMs() - start, 64u);
    // Back to sequence 0, so that the skipped call below has a real change to make.
    Run(cmd::anmnum, {1, 0});
    frame.textAdvanceMode = 8;
    const uint32_t skipStart = clock().NowMs();
    Run(cmd::anmnum, {1, 1});
    // While skipping, the change is made at once; exact equality shows that the call did not wait
    // at all.
    EXPECT_EQ(clock().NowMs(), skipStart);
}

// A button picture holds three frames one above the other: normal, hovered and pressed, here
// coloured 1, 2 and 3. The first button starts at 100 + 5 = 105 in both directions, so the mouse
// at (107, 107) is on it and not on the second, which starts at x = 120.
TEST_F(RenderTest, WindowButtonsShowHoverAndPressedFrames) {
    Run(cmd::wnd, {1});
    pictures["b"] =
        MakePicture(kKindColour, 10, 30, [](int, int y) { return 0xFF000000u | (y / 10 + 1); });
    Run(cmd::wnd, {0, 2, 100, 100});
    Run(cmd::wnd, {0, 9, "b", "backlog", 5, 5, "", 0, 0});
    Run(cmd::wnd, {0, 9, "b", "save", 20, 5, "", 0, 0});
    Point mouse{107, 107};
    bool held = false;
    // Both callbacks capture by reference, so changing mouse or held takes effect at the next draw
    // without setting them again.
    host.mousePosition = [&] { return mouse; };
    host.mouseHeld = [&] { return held; };
    // A reference into the window table, so it also sees what the later wnd call does to the
    // buttons.
    MessageWindow& w = t().windows[0];
    ASSERT_EQ(w.buttons.size(), 2u);
    EXPECT_EQ(w.buttons[1].action, "save");
    scene->DrawWindow(w, screens.base, screens.front);
    EXPECT_EQ(At(screens.front, 106, 106), 2u);
    EXPECT_EQ(At(screens.front, 121, 106), 1u);
    held = true;
    scene->DrawWindow(w, screens.base, screens.front);
    EXPECT_EQ(At(screens.front, 106, 106), 3u);
    Run(cmd::wnd, {0, 9, ""});
    EXPECT_TRUE(w.buttons.empty());
}

// Reads the written file byte by byte. A row of 3 pixels takes 9 bytes and is padded to 12, so two
// rows and the 54 header bytes make 78.
TEST_F(RenderTest, BmpWritesAStandardBitmapIntoTheSaveFolder) {
    qortest::TempDir dir;
    host.saveFolder = [&] { return dir.str(); };
    Picture p = MakePicture(kKindRunLength, 3, 2,
                            [](int x, int y) { return 0xFF000000u | (x << 16) | (y << 8) | 7; });
    // The loader succeeds for whatever name it is given, so the two refusals at the end come from
    // the command's own check of its argument and not from a failed load.
    host.loadPlainPicture = [&](Picture& out, std::string_view) {
        out = p;
        return true;
    };
    Run(cmd::bmp, {"ev01"});
    const std::string file = qortest::ReadFile(dir / "ev01.bmp");
    ASSERT_EQ(file.size(), 54u + 2 * 12);
    EXPECT_EQ(file.substr(0, 2), "BM");
    auto u32 = [&](size_t at) {
        return uint32_t(uint8_t(file[at])) | uint32_t(uint8_t(file[at + 1])) << 8 |
               uint32_t(uint8_t(file[at + 2])) << 16 | uint32_t(uint8_t(file[at + 3])) << 24;
    };
    // Little-endian header fields: file size at 2, width at 18, height at 22 and bits per pixel at
    // 28. The positive height goes with rows stored bottom up.
    EXPECT_EQ(u32(2), file.size());
    EXPECT_EQ(u32(18), 3u);
    EXPECT_EQ(u32(22), 2u);
    EXPECT_EQ(uint8_t(file[28]), 24);
    // Bottom row first: row y = 1, pixel x = 2 is B 7, G 1, R 2; rows padded to 12 bytes.
    EXPECT_EQ(uint8_t(file[54 + 6]), 7);
    EXPECT_EQ(uint8_t(file[54 + 7]), 1);
    EXPECT_EQ(uint8_t(file[54 + 8]), 2);
    // Second stored row, which is y = 0: byte 7 is the green of pixel x = 2, and green is y.
    EXPECT_EQ(uint8_t(file[54 + 12 + 7]), 0);
    Run(cmd::bmp, {"../x"});
    Run(cmd::bmp, {5});
    EXPECT_EQ(boxes(),
              (std::vector<std::string>{"デバッグ|不正なグラフィック指定：../x",
                                        "デバッグ|bmpコマンドに不正な引数が渡されました。"}));
    // The name with a parent path must not only be reported but also leave no file outside the
    // save folder.
    EXPECT_FALSE(std::filesystem::exists(dir.path().parent_path() / "x.bmp"));
}

}  // namespace
}  // namespace qor::test

namespace qor::test {
namespace {

// StartTalking picks sprites by the start of their picture name, ignoring case, and sets the
// repeat flag of their mode 2 group. A digit right after the prefix rules a name out, so "Mi"
// takes mia and MIa2 but not mi3.
TEST_F(RenderTest, TalkingSpritesAreChosenByNamePrefix) {
    Picture p;
    p.kind = kKindAnimCells;
    p.width = p.height = 1;
    CellPicture f;
    f.width = f.height = 1;
    f.pixels = Bytes({0xFF000000u});
    p.cells = {f};
    SetSequences(p, {{0, {0}}, {2, {0}}, {0, {0}}});
    for (const char* name : {"mia", "MIa2", "mi3", "ko"}) pictures[name] = p;
    Run(cmd::spr, {5});
    EXPECT_FALSE(scene->AnyTalkingSprite());
    Run(cmd::chon, {1, "mia", 0, 0, 0, 0});
    Run(cmd::chon, {2, "MIa2", 0, 0, 0, 0});
    Run(cmd::chon, {3, "mi3", 0, 0, 0, 0});
    Run(cmd::chon, {4, "ko", 0, 0, 0, 0});
    // True before StartTalking has been called: the question is whether a shown sprite has a
    // talking group, not whether one is moving.
    EXPECT_TRUE(scene->AnyTalkingSprite());
    scene->StartTalking("Mi");
    auto running = [&](int i) { return t().sprites[i].sequences[1].repeat; };
    EXPECT_EQ(running(1), 1);
    EXPECT_EQ(running(2), 1);
    EXPECT_EQ(running(3), 0);  // a digit follows the prefix
    EXPECT_EQ(running(4), 0);
    EXPECT_EQ(t().sprites[1].sequences[2].repeat, 1);  // a repeating group keeps its flag
    scene->StopTalking();
    EXPECT_EQ(running(1), 0);
    EXPECT_EQ(running(2), 0);
    // Stopping clears the flag of the talking groups alone. If it cleared this one too, ordinary
    // animations would freeze at the end of each voice line.
    EXPECT_EQ(t().sprites[1].sequences[2].repeat, 1);
}

}  // namespace
}  // namespace qor::test
