// The effect commands through the scene: transitions, fades and sprite effects run by the scene's
// update on the virtual clock, the wave and the particle layer drawn where the scene composes.
#include "effects/effects_layer.h"

#include <gtest/gtest.h>

#include <functional>

#include "scene/scene_fixture.h"

namespace qor::test {
namespace {

// The effects layer's host as the tests set it up: the haze filter, a window-text counter, the
// save/load switches recorded; masks only when a test gives them.
struct FakeEffectsHost final : IEffectsHost {
    // Handed to Create for the haze buffer. The fixture points it at its own flag before any
    // command runs.
    const int* vectorFlag = nullptr;
    int windowTexts = 0;
    // Each switch in the order it came, so a test can check that saving was turned off and then on
    // again.
    std::vector<bool> saveLoad;
    std::function<bool(std::string_view, std::vector<uint8_t>&)> loadMask;
    std::function<bool()> pump;

    // With no loader set this returns false, which is how a missing mask looks to the layer.
    bool LoadMask(std::string_view name, std::vector<uint8_t>& plane) override {
        return loadMask && loadMask(name, plane);
    }
    // Knows one picture, "haze": white at alpha 0x80 over the whole 800x600. Any other name fails
    // and leaves the buffer untouched.
    bool LoadFilter(std::string_view name, CBuffer& out) override {
        if (name != "haze") return false;
        out.Create(800, 600, vectorFlag);
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x) *out.Pixel(x, y) = 0x80FFFFFFu;
        return true;
    }
    void ErrorBox(std::string_view) override {}
    void RedrawWindowText() override { ++windowTexts; }
    void EnableSaveLoad(bool on) override { saveLoad.push_back(on); }
    bool Pump() override { return pump && pump(); }
};

// Puts a real EffectsLayer on the scene fixture and starts each test with "old" on screen.
// Commands go in through Run, and time moves only when a test updates.
class EffectsLayerTest : public SceneTest {
  protected:
    EffectsLayerTest() {
        effectsHost.vectorFlag = &vectorFlag;
        // The callable is copied, so replacing host.pump later in a test does not change what the
        // effects host pumps.
        effectsHost.pump = host.pump;
        // The layer works on the fixture's own variables: tests set effectsOff after this point
        // and read monoMode back after a command.
        effects = std::make_unique<EffectsLayer>(
            EffectsLinks{*scene, screens, platform, frame, ops, flags, monoMode, effectsOff},
            effectsHost);
        effectsSide.to = effects.get();
        effects->Attach();
        effects->RegisterCommands(registry);
        Run(cmd::spr, {4});
        pictures["old"] = Solid(kKindColour, 800, 600, 0xFF102030);
        pictures["new"] = Solid(kKindColour, 800, 600, 0xFF405060);
        pictures["chara"] = Solid(kKindColour, 50, 40, 0xFF00C000);
        Show("old");
    }

    // The picture on screen as after an earlier transition.
    void Show(const char* bg) {
        // The background is only composed here; ud with kind 0 then brings it to the front screen
        // at once, without an update.
        Run(cmd::bgon, {bg, 0, 0});
        Run(cmd::ud, {0});
    }
    // Updates every 33 ms until the running operation ends; the number of updates.
    int UpdateToEnd(int limit = 500) {
        // The limit keeps an operation that never ends from hanging the test: the count comes back
        // as 500 and the caller's expectation fails.
        int n = 0;
        while (ops.Current().kind != 0 && n < limit) {
            clock().SleepMs(33);
            scene->Update();
            ++n;
        }
        return n;
    }
    void Update() {
        clock().SleepMs(33);
        scene->Update();
    }

    // These and the host are declared before the layer that uses them, so they are destroyed after
    // it.
    int effectsOff = 0, monoMode = -1;
    FakeEffectsHost effectsHost;
    std::unique_ptr<EffectsLayer> effects;
};

TEST_F(EffectsLayerTest, UdCrossFadeWaitsAndEnds) {
    EXPECT_EQ(At(screens.front, 5, 5), 0x102030u);
    Run(cmd::bgon, {"new", 0, 0});
    // Starting the fade changes nothing visible: the front screen keeps the old picture until the
    // first update.
    Run(cmd::ud, {1, 500});
    EXPECT_EQ(ops.Current().kind, kOpTransition);
    EXPECT_EQ(frame.waitState, 1u);
    EXPECT_EQ(At(screens.front, 5, 5), 0x102030u);
    // 15 updates make 495 ms, just short of 500; the 16th, at 528 ms, ends the fade.
    EXPECT_EQ(UpdateToEnd(), 16);
    EXPECT_EQ(frame.waitState, 0u);
    EXPECT_EQ(At(screens.front, 5, 5), 0x405060u);
    EXPECT_EQ(At(screens.base, 5, 5), 0x405060u);
    // Saving and loading are locked while the transition runs and released when it ends.
    EXPECT_EQ(effectsHost.saveLoad, (std::vector<bool>{false, true}));
}

TEST_F(EffectsLayerTest, SkippingShowsTheNewPictureAtTheFirstUpdate) {
    Run(cmd::bgon, {"new", 0, 0});
    // Two separate ways to cut an effect short: this text advance mode for the transition, then
    // effectsOff alone for the fade, with the mode set back to 1.
    frame.textAdvanceMode = 4;
    Run(cmd::ud, {1, 500});
    EXPECT_EQ(UpdateToEnd(), 1);
    EXPECT_EQ(At(screens.front, 400, 300), 0x405060u);
    frame.textAdvanceMode = 1;
    effectsOff = 1;
    Run(cmd::bout, {0});
    EXPECT_EQ(UpdateToEnd(), 1);
    EXPECT_EQ(flags.faded, 1);
    EXPECT_EQ(At(screens.front, 400, 300), 0u);
}

TEST_F(EffectsLayerTest, FadeOutToBlackOverTheDefault) {
    Run(cmd::bout, {0});
    EXPECT_EQ(frame.waitState, 1u);
    const int updates = UpdateToEnd();
    // 30 updates reach 990 ms, so the 31st, at 1023 ms, is the first past the end.
    EXPECT_EQ(updates, 31);  // 1000 ms
    EXPECT_EQ(flags.faded, 1);
    EXPECT_EQ(At(screens.front, 400, 300), 0u);
    EXPECT_EQ(At(screens.scene, 400, 300), 0u);
}

TEST_F(EffectsLayerTest, MaskTransitionLoadsTheNamedMask) {
    std::string asked;
    effectsHost.loadMask = [&](std::string_view name, std::vector<uint8_t>& plane) {
        asked = std::string(name);
        plane.assign(800 * 600, 0);
        return true;
    };
    Run(cmd::bgon, {"new", 0, 0});
    Run(cmd::ud, {2, "wipe", 300});
    // The command gives the bare name; the layer adds the extension before it asks the host.
    EXPECT_EQ(asked, "wipe.msk");
    EXPECT_EQ(ops.Current().params[3], 300);
    // Nine updates give 297 ms and the tenth 330 ms, so the tenth is the first past the end.
    EXPECT_EQ(UpdateToEnd(), 10);  // q reaches 512 at 300 ms
    EXPECT_EQ(At(screens.front, 9, 9), 0x405060u);
}

TEST_F(EffectsLayerTest, SlideMovesTheSpriteAndHidesTheWindows) {
    Run(cmd::chon, {1, "chara", 100, 100, 0, 0});
    // Sprite 1, effect kind 1, from (100, 100), 200 pixels to the right in 990 ms.
    Run(cmd::ef, {1, 1, 100, 100, 200, 990});
    EXPECT_EQ(ops.Current().kind, 39);
    EXPECT_EQ(effects->windowsHiddenByEffect, 1);
    for (int i = 0; i < 15; ++i) Update();  // 495 ms: d = 100
    // Half the time gives half the way: the sprite's left edge is at 200, so 205 is inside it and
    // 195 shows the background again.
    EXPECT_EQ(At(screens.front, 205, 110), 0x00C000u);
    EXPECT_EQ(At(screens.front, 195, 110), 0x102030u);
    EXPECT_GT(UpdateToEnd(), 0);
    EXPECT_EQ(t().sprites[1].x, 300);
    EXPECT_EQ(t().sprites[1].y, 100);
    EXPECT_EQ(At(screens.front, 305, 110), 0x00C000u);
    EXPECT_EQ(frame.waitState, 0u);
}

TEST_F(EffectsLayerTest, FadeOutSpriteIsClearedAtTheEnd) {
    Run(cmd::chon, {2, "chara", 10, 10, 0, 0});
    Run(cmd::ef, {2, 7, 10, 10, 0, 300});
    UpdateToEnd();
    // The slot itself is emptied, not just drawn fully transparent, so a later composition cannot
    // bring the sprite back.
    EXPECT_FALSE(t().sprites[2].Shows());
    EXPECT_EQ(At(screens.front, 20, 20), 0x102030u);
}

TEST_F(EffectsLayerTest, ShakeTakesSixUpdatesAndRestsAtTheEnd) {
    Run(cmd::chon, {1, "chara", 100, 100, 0, 0});
    Run(cmd::ef, {-1, 11});
    EXPECT_EQ(effects->windowsHiddenByEffect, 0);  // shakes keep the window
    Update();                                      // step 0: everything 8 to the left
    // The sprite's left edge moves from 100 to 92, so column 93 is now covered.
    EXPECT_EQ(At(screens.front, 93, 110), 0x00C000u);
    EXPECT_EQ(At(screens.front, 795, 300), 0u);  // the background moved too
    Update();
    EXPECT_EQ(At(screens.front, 108, 110), 0x00C000u);
    // The two updates above count too. The end takes an update of its own, which puts everything
    // back in place.
    EXPECT_EQ(2 + UpdateToEnd(), 7);  // six steps and the end
    EXPECT_EQ(t().sprites[1].x, 100);
    EXPECT_EQ(At(screens.front, 100, 110), 0x00C000u);
    EXPECT_EQ(At(screens.front, 795, 300), 0x102030u);
}

TEST_F(EffectsLayerTest, KindsWithoutAnOperationQueueNothing) {
    Run(cmd::chon, {1, "chara", 100, 100, 0, 0});
    // An effect kind with no operation must not set the wait state either, since no operation
    // would ever end to clear it.
    for (int kind : {10, 13, 14, 15, 31, 0}) {
        Run(cmd::ef, {1, kind, 0, 0, 0, 0});
        EXPECT_EQ(ops.Current().kind, 0) << kind;
        EXPECT_EQ(frame.waitState, 0u) << kind;
    }
}

TEST_F(EffectsLayerTest, EveryEffectKindEnds) {
    Run(cmd::chon, {1, "chara", 100, 100, 0, 0});
    for (int kind = 1; kind <= 30; ++kind) {
        if (SpriteEffectOperation(kind) == 0) continue;
        pictures["chara"] = Solid(kKindColour, 50, 40, 0xFF00C000);
        // Some kinds, such as the fade-out 7, clear the sprite when they end, so it is shown again
        // for the next kind.
        if (!t().sprites[1].Shows()) Run(cmd::chon, {1, "chara", 100, 100, 0, 0});
        // These two kinds take a picture name where the others take a number.
        if (kind == 6 || kind == 8)
            Run(cmd::ef, {1, kind, 100, 100, "chara", 200, 4, 8});
        else
            Run(cmd::ef, {1, kind, 100, 100, 20, 200, 4, 8});
        // 200 ms is about seven updates; 40 is a loose bound that only catches an effect that does
        // not finish.
        EXPECT_LT(UpdateToEnd(), 40) << kind;
        EXPECT_EQ(frame.waitState, 0u) << kind;
    }
    for (int n = 1; n <= 3; ++n) {
        Run(cmd::efex, {n, 200, 12});
        EXPECT_EQ(ops.Current().kind, 64 + n);
        // Six updates make 198 ms, two short of the 200 asked for, so the seventh ends it.
        EXPECT_EQ(UpdateToEnd(), 7) << n;
    }
}

TEST_F(EffectsLayerTest, WeatherAndFilterCommands) {
    Run(cmd::fall, {1});
    EXPECT_EQ(effects->Particles().weather.state, kWeatherRunning);
    Run(cmd::fall, {7});
    EXPECT_EQ(effects->Particles().weather.kind, kWeatherSnow);
    Run(cmd::filter, {1, "haze", 2, 0});
    EXPECT_EQ(effects->Particles().filter.state, kWeatherRunning);
    // Changes the speed of the running filter: the step goes from (2, 0) to (0, 3).
    Run(cmd::filter, {5, "", 0, 3});
    EXPECT_EQ(effects->Particles().filter.stepY, 3);
    EXPECT_EQ(effects->Particles().filter.stepX, 0);
    // The fake host has no picture of this name, and the filter ends up off.
    Run(cmd::filter, {1, "none", 0, 0});
    EXPECT_EQ(effects->Particles().filter.state, kWeatherOff);
    // Weather alone keeps the scene redrawing: the update draws it over the picture.
    Update();
    EXPECT_TRUE(effects->ParticlesOn());
    Run(cmd::mono, {4});
    EXPECT_EQ(monoMode, 4);
    Run(cmd::mono, {-1});
    EXPECT_EQ(monoMode, -1);
}

TEST_F(EffectsLayerTest, RasterRunsThroughCompositionAndWaitsToStop) {
    // Upright stripes, 20 columns white and 20 black, so a sideways shift of a row shows as a
    // change of colour.
    pictures["grid"] = MakePicture(kKindColour, 800, 600, [](int x, int) {
        return 0xFF000000u | (x % 40 < 20 ? 0xFFFFFFu : 0x000000u);
    });
    Show("grid");
    Run(cmd::raster, {1});
    for (int i = 0; i < 40; ++i) Update();
    EXPECT_EQ(effects->Wave().amplitude, 64);
    // Rows are shifted: row 32 of the table's peak no longer matches the picture.
    int moved = 0;
    // The overlay keeps the composed picture unshifted. Column 10 is the middle of a white stripe,
    // so a row counts as moved when its shift reaches a black one.
    for (int y = 0; y < 600; ++y) moved += At(screens.front, 10, y) != At(screens.overlay, 10, y);
    EXPECT_GT(moved, 100);
    // No update follows the command: by the time it returns, the wave is off and the front screen
    // shows the picture straight again.
    Run(cmd::raster, {0});
    EXPECT_EQ(effects->Wave().state, kWaveOff);
    EXPECT_EQ(At(screens.front, 10, 300), At(screens.overlay, 10, 300));
}

}  // namespace
}  // namespace qor::test
