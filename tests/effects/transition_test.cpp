// Transitions and fades on the screens: progress, per-pixel results, step counts and their ends.
#include <gtest/gtest.h>

#include "effects/rig.h"
#include "effects/transition_timing.h"

namespace qor::test {
namespace {

// Drives transitions and fades on a rig whose clock moves 33 ms with each Update, and compares the
// front screen with an old and a new test picture. Ud or Fade starts an effect, Update advances it
// by one step, and RunToEnd returns how many updates were still needed, so updates made by hand
// must be added to get a total. Most kinds end with the new picture on the front screen; those for
// which KeepsLastPicture holds do not. Each case takes a fresh rig because screens, clock and
// counters carry over between effects.
TEST(Transitions, CrossFadeTakesAboutFifteenUpdatesForHalfASecond) {
    EffectsRig rig;
    rig.effects->Ud(1, 500, {}, 0);
    EXPECT_EQ(rig.composed, 1);
    EXPECT_TRUE(rig.Running());
    EXPECT_TRUE(rig.FrontIs(OldPixel));  // the starting picture is shown first
    rig.Update();                        // 33 ms: p = 33 x 256 / 500 = 16
    EXPECT_EQ(rig.effects->crossFade, 16);
    const uint32_t o = OldPixel(100, 50), n = NewPixel(100, 50);
    // The shift rounds towards minus infinity, so a division would not match for a falling
    // channel: a difference of -10 gives -160 >> 8 = -1, where -160 / 256 is 0.
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(Channel(rig.Front(100, 50), c),
                  Channel(o, c) + (((Channel(n, c) - Channel(o, c)) * 16) >> 8));
    const int updates = 1 + rig.RunToEnd();
    // 15 x 33 = 495 ms is still short of 500.
    EXPECT_EQ(updates, 16);  // 15 blended pictures, the 16th update (528 ms) shows the new one
    EXPECT_EQ(rig.ended, 1);
    EXPECT_TRUE(rig.FrontIs(NewPixel));
    EXPECT_EQ(*rig.screens.base.Pixel(3, 3) & 0xFFFFFF, NewPixel(3, 3) & 0xFFFFFF);
}

TEST(Transitions, SkippingOrEffectsOffEndEveryKindAtItsFirstUpdate) {
    for (int kind : {1, 2, 10, 11, 12, 13, 15, 16, 17, 18, 19, 20, 24, 31, 33, 38, 39}) {
        for (int how = 0; how < 2; ++how) {
            // One rig for each flag, so that skipping and effects off are each shown to be enough
            // alone.
            EffectsRig rig;
            if (how)
                rig.skipping = true;
            else
                rig.effectsOff = 1;
            rig.effects->Ud(kind, 0, "m", 0);
            // Ud still starts the transition, and the flag takes effect at the update; without it
            // the default 12 strips of the blinds would need 12 updates.
            EXPECT_EQ(rig.RunToEnd(), 1) << kind;
            EXPECT_EQ(rig.ended, 1) << kind;
            if (!KeepsLastPicture(kind)) {
                EXPECT_TRUE(rig.FrontIs(NewPixel)) << kind;
            }
        }
    }
}

TEST(Transitions, ImmediateKindsShowTheNewPictureAtOnce) {
    for (int kind : {0, 3, 9, 14, 40}) {
        EffectsRig rig;
        rig.effects->Ud(kind, 0, {}, 0);
        // Ud has finished by the time it returns, so no update is needed.
        EXPECT_FALSE(rig.Running()) << kind;
        EXPECT_EQ(rig.shown, 1) << kind;
        EXPECT_TRUE(rig.FrontIs(NewPixel)) << kind;
    }
}

TEST(Transitions, ConstantZeroMaskActsAsACrossFadeInTheFirstHalf) {
    EffectsRig rig;
    // With a mask of 0 everywhere all pixels share one weight, which falls from 128 to 0 while q
    // goes from 0 to 256.
    std::fill(rig.effects->mask.begin(), rig.effects->mask.end(), 0);
    rig.effects->Ud(2, 0, "flat", 1000);
    ASSERT_TRUE(rig.Running());
    int steps = 0;
    while (rig.Running()) {
        rig.Update();
        ++steps;
        // The last update is counted in steps, but its picture is not compared here.
        if (!rig.Running()) break;
        // This 1000 is the rig's clock at the start, not the duration, which happens to have the
        // same value.
        const uint32_t elapsed = rig.now - 1000;
        const int q = static_cast<int>(elapsed * 512 / 1000);
        for (int x : {0, 333, 799}) {
            const uint32_t o = OldPixel(x, 200), n = NewPixel(x, 200), f = rig.Front(x, 200);
            for (int c = 0; c < 3; ++c) {
                if (q >= 256) {
                    EXPECT_EQ(Channel(f, c), Channel(n, c));
                } else {
                    const int fade = Channel(o, c) + (Channel(n, c) - Channel(o, c)) * q / 256;
                    // The mask weight has 128 levels and the fade computed here 256, hence the
                    // tolerance.
                    EXPECT_NEAR(Channel(f, c), fade, 2) << "q " << q;
                }
            }
        }
    }
    EXPECT_EQ(steps, 31);  // ends at q >= 512, at 1023 ms
}

TEST(Transitions, MaskDarkAreasChangeFirstAndAMissingMaskKeepsThePrevious) {
    EffectsRig rig;
    // Filled before Ud, since this is the previous mask that must stay in use when the load fails.
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x) rig.effects->mask[y * 800 + x] = x < 400 ? 0 : 255;
    rig.loadMask = [](std::string_view name, std::vector<uint8_t>&) {
        EXPECT_EQ(name, "none.msk");
        return false;
    };
    rig.effects->Ud(2, 0, "none", 1000);
    while (rig.Running() && rig.now - 1000 < 520) rig.Update();    // 528 ms: q = 270
    EXPECT_EQ(rig.Front(10, 10), NewPixel(10, 10) & 0xFFFFFF);     // value 0: done at q = 256
    const uint32_t o = OldPixel(700, 10), f = rig.Front(700, 10);  // value 255: barely started
    // q - m = 270 - 255 = 15 gives a weight of (256 - 15) / 2 = 120 of 128, so the old picture
    // still dominates.
    EXPECT_NEAR(Channel(f, 1), Channel(o, 1), Channel(o, 1) / 40 + 2);
}

TEST(Transitions, MaskBlendIsExactForEveryMaskValue) {
    EffectsRig rig;
    rig.Paint(rig.screens.scene, NewPixel);
    std::vector<uint8_t> mask(800 * 600);
    // 7 has no common factor with 256, so 256 neighbouring pixels take every mask value once. Each
    // row of 800 therefore holds them all, and checking every third row loses none.
    for (size_t i = 0; i < mask.size(); ++i) mask[i] = static_cast<uint8_t>(i * 7 + i / 800);
    for (int q : {0, 1, 100, 255, 256, 257, 383, 511}) {
        MaskBlend(rig.screens.front, rig.screens.overlay, rig.screens.scene, mask.data(), q);
        for (int y = 0; y < 600; y += 3)
            for (int x = 0; x < 800; ++x) {
                const uint32_t o = OldPixel(x, y), n = NewPixel(x, y), f = rig.Front(x, y);
                const int w = MaskWeight(mask[y * 800 + x], q);
                for (int c = 0; c < 3; ++c)
                    ASSERT_EQ(Channel(f, c),
                              Channel(n, c) + (((Channel(o, c) - Channel(n, c)) * w) >> 7))
                        << x << "," << y << " q " << q;
            }
    }
}

TEST(Transitions, BlindsCopyEveryNthLineAndFinishAfterNUpdates) {
    EffectsRig rig;
    rig.effects->Ud(10, 0, {}, 0);
    rig.Update();
    for (int x : {0, 12, 24, 792}) EXPECT_EQ(rig.Front(x, 300), NewPixel(x, 300) & 0xFFFFFF) << x;
    for (int x : {1, 11, 13, 799}) EXPECT_EQ(rig.Front(x, 300), OldPixel(x, 300) & 0xFFFFFF) << x;
    EXPECT_EQ(1 + rig.RunToEnd(), 12);
    // The step counter is back at 0, ready for the next blinds.
    EXPECT_EQ(rig.effects->blindStep, 0);

    // Strip sizes below 1 are 12: they end instead of running for ever.
    for (int n : {0, -5}) {
        EffectsRig r2;
        r2.effects->Ud(12, n, {}, 0);
        EXPECT_EQ(r2.RunToEnd(), 12) << n;
    }
    EffectsRig bottom;
    bottom.effects->Ud(13, 50, {}, 0);
    bottom.Update();
    // The bottom blinds copy from the far end of each strip: row 50 comes first, and row 49 has to
    // wait for the next update.
    EXPECT_EQ(bottom.Front(5, 50), NewPixel(5, 50) & 0xFFFFFF);
    EXPECT_EQ(bottom.Front(5, 49), OldPixel(5, 49) & 0xFFFFFF);
    EXPECT_EQ(1 + bottom.RunToEnd(), 50);
}

TEST(Transitions, WipeFollowsItsFormula) {
    EffectsRig rig;
    rig.effects->Ud(15, 0, {}, 0);
    // At step t strip k copies column 12k + t, and one more strip joins at each step. Negative t
    // lets later strips begin before the first, whose own columns are still outside the screen.
    for (int i = 0; i < 11; ++i) rig.Update();  // t = -12 .. -2
    EXPECT_EQ(rig.Front(0, 0), OldPixel(0, 0) & 0xFFFFFF);
    EXPECT_EQ(rig.Front(10, 0), NewPixel(10, 0) & 0xFFFFFF);  // 12 x 1 - 2
    EXPECT_EQ(rig.Front(11, 0), OldPixel(11, 0) & 0xFFFFFF);
    rig.Update();  // t = -1
    EXPECT_EQ(rig.Front(11, 0), NewPixel(11, 0) & 0xFFFFFF);
    EXPECT_EQ(rig.Front(0, 0), OldPixel(0, 0) & 0xFFFFFF);
    rig.Update();  // t = 0: column 0 of the first strip
    EXPECT_EQ(rig.Front(0, 0), NewPixel(0, 0) & 0xFFFFFF);
    // Steps -12 to 66 are 79 updates; the wipe is over once 12 x 67 = 804 has passed the width of
    // 800.
    EXPECT_EQ(13 + rig.RunToEnd(), 79);  // the step with t = 66 is the last
    EXPECT_EQ(rig.effects->wipeStep, kWipeFirstStep);
}

TEST(Transitions, FadesDarkenAndBrightenAndEndFlat) {
    struct Case {
        int code;
        int sign;  // +1 darker, -1 lighter
        bool out;
        uint32_t end;  // the colour an outgoing fade ends on
        int faded;
    } cases[] = {{kOpFadeOutBlack, 1, true, 0, 1},
                 {kOpFadeInBlack, 1, false, 0, 0},
                 {kOpFadeOutWhite, -1, true, 0xFFFFFF, 2},
                 {kOpFadeInWhite, -1, false, 0, 0}};
    for (const Case& c : cases) {
        EffectsRig rig;
        rig.effects->Fade(c.code, 0);  // 0 means the default of 1000 ms
        // Outgoing fades work on the old picture and incoming ones on the new.
        const auto scene = c.out ? OldPixel : NewPixel;
        for (int i = 0; i < 15; ++i) rig.Update();  // 495 ms: p = 126
        // An incoming fade starts a full 256 away from the picture and closes in, so at p = 126 it
        // is still 130 off.
        const int amount = c.out ? 126 : 256 - 126;
        const uint32_t src = scene(400, 300), f = rig.Front(400, 300);
        // Clamping matters in both directions: a channel of 40 darkened by 126 stays at 0, and one
        // of 200 lightened by 126 stops at 255.
        for (int ch = 0; ch < 3; ++ch)
            EXPECT_EQ(Channel(f, ch), std::clamp(Channel(src, ch) - c.sign * amount, 0, 255))
                << c.code << " " << ch;
        // The 15 updates above and these 16 make 31, the first count to pass 1000 ms (31 x 33 =
        // 1023).
        EXPECT_EQ(rig.RunToEnd(), 16) << c.code;
        EXPECT_EQ(rig.faded, c.faded) << c.code;
        if (c.out) {
            EXPECT_EQ(rig.Front(400, 300), c.end);
            // The scene itself is filled with the end colour too, not just the front screen.
            EXPECT_EQ(*rig.screens.scene.Pixel(7, 7) & 0xFFFFFF, c.end);
        } else {
            EXPECT_TRUE(rig.FrontIs(NewPixel)) << c.code;
        }
    }
}

// Our own kinds: each moves from the old picture to the new one within its time and is neither
// of them half-way; 19, 21 and 23 keep their last picture.
TEST(Transitions, OwnKindsRunTheirTimeAndEnd) {
    for (int kind = 19; kind <= 39; ++kind) {
        EffectsRig rig;
        // 990 is 30 x 33, so a full run ends exactly on an update, and half of it, 495, on the
        // 15th.
        rig.effects->Ud(kind, 990, {}, 0);
        const bool twoPhase = FamilyOf(kind) == UdFamily::TwoPhase;
        const int half = twoPhase ? 7 : 15;  // updates to the middle of its time
        for (int i = 0; i < half; ++i) rig.Update();
        ASSERT_TRUE(rig.Running()) << kind;
        // Two-phase kinds are stopped at 231 of their 495 ms, and their picture is not compared
        // there.
        if (!twoPhase) {
            EXPECT_FALSE(rig.FrontIs(OldPixel)) << kind;
            EXPECT_FALSE(rig.FrontIs(NewPixel)) << kind;
        }
        const int rest = rig.RunToEnd();
        EXPECT_EQ(rig.ended, 1) << kind;
        EXPECT_EQ(half + rest, twoPhase ? 15 : 30) << kind;  // two-phase kinds take half the time
        if (KeepsLastPicture(kind)) {
            EXPECT_EQ(rig.scenePending, 1) << kind;
            EXPECT_FALSE(rig.FrontIs(NewPixel)) << kind;
            // For these kinds the base takes over the last front picture, while scenePending stays
            // set because the new scene has not been shown.
            EXPECT_EQ(*rig.screens.base.Pixel(400, 300), *rig.screens.front.Pixel(400, 300));
        } else {
            EXPECT_EQ(rig.scenePending, 0) << kind;
            EXPECT_TRUE(rig.FrontIs(NewPixel)) << kind;
        }
    }
}

}  // namespace
}  // namespace qor::test
