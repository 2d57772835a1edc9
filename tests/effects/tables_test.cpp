// The effects' fixed tables, the mono modes on fixed colours and the wave's row shifts.
#include <gtest/gtest.h>

#include <cmath>

#include "graphics/effect_tables.h"

namespace qor {
namespace {

TEST(EffectTables, SineAndRandomTablesFollowTheirDefinitions) {
    for (int i = 0; i <= 64; ++i)
        EXPECT_EQ(kSineTable[i], static_cast<int>(std::floor(32 + 32 * std::sin(2 * M_PI * i / 64) + 0.5)))
            << i;
    EXPECT_EQ(kSineTable[16], 64);
    EXPECT_EQ(kSineTable[48], 0);
    const int head[] = {38, 7719, 21238, 2437, 8855};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(kRandomTable[i], head[i]);
    EXPECT_EQ(kRandomTable[61], 14136);
    EXPECT_EQ(kRandomTable[62], 26928);
    EXPECT_EQ(kRandomTable[63], 1102);
}

TEST(EffectTables, MonoModesOnFixedColours) {
    // Pixel B=200, G=100, R=50, X=7: Y = (200*151 + 100*77 + 50*28) >> 8 = 153.
    struct Case {
        int mode;
        uint8_t b, g, r;
    } cases[] = {
        {0, 153, 153, 153},  {8, 153, 153, 153},  {42, 153, 153, 153},
        {1, 120, 149, 172},  // sepia: 153-33, 153-4, 153+((102*48)>>8)
        {2, 161, 81, 50},    {3, 206, 75, 38},   {4, 55, 155, 205},
        {5, 200, 69, 126},   {6, 125, 119, 32},  {7, 50, 25, 75},
        {-1, 200, 100, 50},  // off
    };
    for (const Case& c : cases) {
        uint8_t px[4] = {200, 100, 50, 7};
        MonoPixel(px, c.mode);
        EXPECT_EQ(px[0], c.b) << "mode " << c.mode;
        EXPECT_EQ(px[1], c.g) << "mode " << c.mode;
        EXPECT_EQ(px[2], c.r) << "mode " << c.mode;
        EXPECT_EQ(px[3], 7) << "mode " << c.mode;
    }
}

TEST(EffectTables, ApplyMonoHonoursThePitch) {
    uint8_t img[2 * 12] = {};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) img[y * 12 + x * 4] = 10;
    img[8] = img[20] = 99;  // padding after each row of two pixels
    ApplyMono(img, 2, 2, 12, 4);
    for (int y = 0; y < 2; ++y) {
        EXPECT_EQ(img[y * 12], 245);
        EXPECT_EQ(img[y * 12 + 4], 245);
        EXPECT_EQ(img[y * 12 + 8], 99);
    }
}

TEST(EffectTables, WaveRowShifts) {
    // The upper half of the table moves rows left, the lower half right; amplitude 0 keeps them.
    EXPECT_EQ(WaveRowShift(16, 64), -16);  // (64-32)*64/64 = 32, halved
    EXPECT_EQ(WaveRowShift(48, 64), 16);
    EXPECT_EQ(WaveRowShift(8, 64), -11);   // T=55: 23/2
    EXPECT_EQ(WaveRowShift(8, 30), -5);    // trunc(23*30/64)=10, /2
    EXPECT_EQ(WaveRowShift(40, 30), 5);    // T=9: same distance the other way
    EXPECT_EQ(WaveRowShift(0, 64), 0);
    EXPECT_EQ(WaveRowShift(16, -2), 0);
    for (int i = 0; i < 64; ++i) EXPECT_EQ(WaveRowShift(i, 0), 0);

    const auto rows = WaveRowIndices(0);
    EXPECT_EQ(rows[0], 0);
    EXPECT_EQ(rows[1], 0);
    EXPECT_EQ(rows[2], 1);
    EXPECT_EQ(rows[125], 62);
    EXPECT_EQ(rows[126], 63);
    EXPECT_EQ(rows[127], 0);  // 63 is used for one row, then the index starts again
    EXPECT_EQ(rows[128], 1);
    const auto shifted = WaveRowIndices(62);
    EXPECT_EQ(shifted[0], 62);
    EXPECT_EQ(shifted[2], 63);
    EXPECT_EQ(shifted[3], 0);
}

}  // namespace
}  // namespace qor
