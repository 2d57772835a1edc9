// Transition timing: kind families, progress, the mask weight and the strip transitions' lines.
#include <gtest/gtest.h>

#include "effects/transition_timing.h"

namespace qor {
namespace {

TEST(TransitionTiming, Families) {
    EXPECT_EQ(FamilyOf(0), UdFamily::Cut);
    EXPECT_EQ(FamilyOf(1), UdFamily::CrossFade);
    EXPECT_EQ(FamilyOf(2), UdFamily::Mask);
    for (int k : {3, 9, 14, 40, -1}) EXPECT_EQ(FamilyOf(k), UdFamily::CutPlain) << k;
    for (int k = 10; k <= 13; ++k) EXPECT_EQ(FamilyOf(k), UdFamily::Blinds);
    for (int k = 15; k <= 18; ++k) EXPECT_EQ(FamilyOf(k), UdFamily::Wipe);
    for (int k : {19, 25, 30, 33, 39}) EXPECT_EQ(FamilyOf(k), UdFamily::Timed) << k;
    for (int k : {31, 32, 34, 38}) EXPECT_EQ(FamilyOf(k), UdFamily::TwoPhase) << k;
}

TEST(TransitionTiming, ProgressAndDefaults) {
    EXPECT_EQ(Progress(250, 500, 256), 128u);
    EXPECT_EQ(Progress(499, 500, 256), 255u);
    EXPECT_EQ(Progress(500, 500, 256), 256u);
    EXPECT_EQ(Progress(4000000000u, 1000, 512), 2048000000u);  // no overflow on long runs
    EXPECT_EQ(EffectDuration(0), 1000);
    EXPECT_EQ(EffectDuration(300), 300);
    EXPECT_EQ(TimedProgress(19, 0, 1000), 1u);
    EXPECT_EQ(TimedProgress(33, 0, 1000), 0u);
    EXPECT_EQ(TwoPhaseProgress(250, 1000), 256u);  // halfway through at a quarter of the time
    EXPECT_EQ(TwoPhaseProgress(500, 1000), 512u);
    for (int n : {0, -3}) EXPECT_EQ(StripSize(n), 12);
    EXPECT_EQ(StripSize(5), 5);
}

TEST(TransitionTiming, MaskWeight) {
    // Old until q passes m, then linear over 256 units of q, new from q = m + 256.
    struct Case {
        int m, q, w;
    } cases[] = {{0, 0, 128},    {0, 128, 64},  {0, 255, 0},     {0, 256, 0},    {100, 100, 128},
                 {100, 228, 64}, {100, 356, 0}, {255, 256, 127}, {255, 384, 63}, {255, 511, 0}};
    for (const Case& c : cases) EXPECT_EQ(MaskWeight(c.m, c.q), c.w) << c.m << " " << c.q;
}

TEST(TransitionTiming, BlindLines) {
    auto left0 = BlindLines(0, 12, 0);
    ASSERT_EQ(left0.size(), 67u);
    EXPECT_EQ(left0[1], 12);
    EXPECT_EQ(left0.back(), 792);
    auto right0 = BlindLines(1, 12, 0);
    EXPECT_EQ(right0.front(), 12);
    auto right11 = BlindLines(1, 12, 11);
    EXPECT_EQ(right11.front(), 1);
    EXPECT_EQ(right11.back(), 793);
    auto top3 = BlindLines(2, 50, 3);
    EXPECT_EQ(top3.size(), 12u);
    EXPECT_EQ(top3.back(), 553);
    // Over the n steps every line of the screen is copied exactly once.
    for (int side = 0; side < 4; ++side) {
        std::vector<int> hits(side < 2 ? 800 : 600);
        for (int s = 0; s < 12; ++s)
            for (int l : BlindLines(side, 12, s)) ++hits[l];
        int missed = 0;
        for (int h : hits) missed += h == 0;
        EXPECT_LE(missed, 1) << side;  // the right and bottom blinds never copy line 0
    }
}

TEST(TransitionTiming, WipeLinesFollowTheFormula) {
    EXPECT_TRUE(WipeLines(0, 12, -12).empty());
    // At t = -1 the strips' last lines (11, 23, ...) are already copied.
    auto leftLast = WipeLines(0, 12, -1);
    ASSERT_FALSE(leftLast.empty());
    EXPECT_EQ(leftLast.front(), 11);
    EXPECT_EQ(leftLast.size(), 10u);  // k = 1..10 (k = 0 gives column -1)
    auto left0 = WipeLines(0, 12, 0);
    EXPECT_EQ(left0.front(), 0);
    EXPECT_EQ(left0.size(), 12u);
    auto right0 = WipeLines(1, 12, 0);
    EXPECT_EQ(right0.front(), 788);  // 800 - 0 is outside, k = 1 gives 788
    auto bottom5 = WipeLines(3, 12, 5);
    EXPECT_EQ(bottom5.front(), 595);
    // The left wipe ends once 12 t reaches 800: after the step with t = 66.
    EXPECT_FALSE(WipeDone(0, 12, 66));
    EXPECT_TRUE(WipeDone(0, 12, 67));
    EXPECT_TRUE(WipeDone(2, 12, 50));
    // Every column is covered by the time the wipe ends.
    std::vector<int> hits(800);
    for (int t = -12; t < 67; ++t)
        for (int l : WipeLines(0, 12, t)) ++hits[l];
    for (int c = 0; c < 800; ++c) EXPECT_GT(hits[c], 0) << c;
}

}  // namespace
}  // namespace qor
