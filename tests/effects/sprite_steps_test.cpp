// Sprite-effect motion: operation codes, moving and fading kinds, and the shake patterns.
#include <gtest/gtest.h>

#include "effects/sprite_effect_steps.h"

namespace qor {
namespace {

// Checks the sprite-effect step functions as plain arithmetic, without sprites or screens: an
// operation and an elapsed time or step number go in, and positions, opacities and a done flag
// come out. Ef places its arguments in the parameter slots that MovingFrame and MovingEnd read,
// where x0 and y0 are the start of a move or the centre of a split. MovingFrame gives the picture
// during the effect and MovingEnd the state it leaves; the shake functions need only a step number
// and fixed sizes.
Operation Ef(int x, int y, int a, int t, int u = 0, int x0 = 0, int y0 = 0) {
    Operation op;
    op.params = {1, x, y, a, t, 0, u, 0, x0, y0};
    return op;
}

TEST(SpriteEffectSteps, OperationCodes) {
    // The codes are consecutive although the kinds have gaps, so the offset changes: 9 + 38 = 47,
    // 11 + 37 = 48, 16 + 34 = 50.
    const std::pair<int, int> table[] = {{1, 39},  {9, 47},  {11, 48}, {12, 49},
                                         {16, 50}, {17, 51}, {18, 52}, {19, 53},
                                         {20, 54}, {28, 62}, {29, 63}, {30, 64}};
    for (auto [kind, code] : table) {
        EXPECT_EQ(SpriteEffectOperation(kind), code) << kind;
        EXPECT_EQ(SpriteEffectKind(code), kind) << code;
    }
    // Kinds in the gaps and outside the range give 0, which stands for no operation.
    for (int kind : {0, 10, 13, 14, 15, 31, -1}) EXPECT_EQ(SpriteEffectOperation(kind), 0) << kind;
}

TEST(SpriteEffectSteps, SlidesMoveByTheDistanceOverTheTime) {
    const Operation op = Ef(100, 50, 200, 1000);
    const struct {
        int kind, x, y;
    } half[] = {{1, 200, 50}, {2, 0, 50}, {3, 100, 150}, {4, 100, -50}};
    // Half of the 1000 ms gives half of the distance 200, so each kind is 100 pixels from (100,
    // 50) along its own axis.
    for (auto c : half) {
        const SpriteEffectFrame f = MovingFrame(c.kind, op, 500);
        ASSERT_EQ(f.count, 1);
        EXPECT_EQ(f.draws[0].x, c.x) << c.kind;
        EXPECT_EQ(f.draws[0].y, c.y) << c.kind;
        EXPECT_TRUE(MovingFrame(c.kind, op, 1000).done);
    }
    EXPECT_FALSE(MovingFrame(1, op, 999).done);  // d = 199
    EXPECT_EQ(MovingEnd(1, op).x, 300);
    // The end position is not held inside the screen: 50 - 200 = -150.
    EXPECT_EQ(MovingEnd(4, op).y, -150);
    // t = 0 means 1000 ms; a negative distance ends at once.
    EXPECT_EQ(MovingFrame(1, Ef(0, 0, 100, 0), 500).draws[0].x, 50);
    EXPECT_TRUE(MovingFrame(1, Ef(0, 0, -100, 1000), 0).done);
}

TEST(SpriteEffectSteps, MovesFadesAndSplits) {
    const Operation move = Ef(300, 100, 0, 1000, 0, 100, 300);  // from (100, 300) to (300, 100)
    SpriteEffectFrame f = MovingFrame(5, move, 250);
    EXPECT_EQ(f.draws[0].x, 150);
    EXPECT_EQ(f.draws[0].y, 250);
    EXPECT_EQ(f.draws[0].opacity, 255);
    // 255 x 500 / 1000 is cut to 127 for the fade in; the fade out takes the rest, 255 - 127 =
    // 128, so the two add up to 255.
    EXPECT_EQ(MovingFrame(6, move, 500).draws[0].opacity, 127);
    EXPECT_EQ(MovingFrame(7, move, 500).draws[0].opacity, 128);
    EXPECT_TRUE(MovingFrame(6, move, 1000).done);
    EXPECT_TRUE(MovingFrame(7, move, 1000).done);
    EXPECT_FALSE(MovingEnd(6, move).clear);
    // A sprite that has faded out is to be cleared at the end, while one that has faded in stays.
    EXPECT_TRUE(MovingEnd(7, move).clear);

    const Operation split = Ef(0, 0, 0, 1000, 40, 200, 80);  // separation 40 around (200, 80)
    f = MovingFrame(8, split, 250);                          // s' = 40 - 10, fading in
    ASSERT_EQ(f.count, 2);
    EXPECT_EQ(f.draws[0].x, 230);
    EXPECT_EQ(f.draws[1].x, 170);
    EXPECT_EQ(f.draws[0].opacity, 63);
    f = MovingFrame(9, split, 250);  // s' = 10, fading out
    EXPECT_EQ(f.draws[0].x, 210);
    EXPECT_EQ(f.draws[1].x, 190);
    EXPECT_EQ(f.draws[1].opacity, 192);
    // The two halves of kind 8 have met at the centre by the end, so one position is enough.
    EXPECT_EQ(MovingEnd(8, split).x, 200);
    EXPECT_TRUE(MovingEnd(9, split).clear);
}

TEST(SpriteEffectSteps, Shakes) {
    const int slr[] = {-8, 8, -8, 8, -8, 8};
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(ShakeStep(11, k).dx, slr[k]);
        EXPECT_EQ(ShakeStep(12, k).dy, slr[k]);
        EXPECT_EQ(ShakeStep(11, k).dy, 0);
    }
    // Steps count from 0, so the first number past the pattern reports done.
    EXPECT_TRUE(ShakeStep(11, 6).done);
    const int rlr[4][2] = {{0, 8}, {8, 0}, {0, -8}, {-8, 0}};
    const int rrl[4][2] = {{0, 8}, {-8, 0}, {0, -8}, {8, 0}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(ShakeStep(16, k).dx, rlr[k][0]);
        EXPECT_EQ(ShakeStep(16, k).dy, rlr[k][1]);
        EXPECT_EQ(ShakeStep(17, k).dx, rrl[k][0]);
        EXPECT_EQ(ShakeStep(17, k).dy, rrl[k][1]);
    }
    EXPECT_TRUE(ShakeStep(17, 4).done);
    // Kind 18: 10 pixels across shrinking over 5 steps with alternating sign.
    const int across[] = {10, -8, 6, -4, 2};
    for (int k = 0; k < 5; ++k) EXPECT_EQ(FadingShake(10, 0, 5, k, 0).dx, across[k]) << k;
    EXPECT_TRUE(FadingShake(10, 0, 5, 5, 0).done);
    // A shake of 0 steps is done at its first step.
    EXPECT_TRUE(FadingShake(10, 0, 0, 0, 0).done);
    // Kind 19: the next sprite is one phase on.
    EXPECT_EQ(FadingShake(10, 10, 5, 0, 1).dx, -10);
    EXPECT_EQ(FadingShake(10, 10, 5, 1, 0).dx, -8);
}

}  // namespace
}  // namespace qor
