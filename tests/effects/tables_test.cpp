// The effects' fixed tables and the wave's row shifts.
#include <gtest/gtest.h>

#include <cmath>

#include "effects/effect_tables.h"

namespace qor {
namespace {

TEST(EffectTables, SineAndRandomTablesFollowTheirDefinitions) {
    for (int i = 0; i <= 64; ++i)
        EXPECT_EQ(kSineTable[i],
                  static_cast<int>(std::floor(32 + 32 * std::sin(2 * M_PI * i / 64) + 0.5)))
            << i;
    EXPECT_EQ(kSineTable[16], 64);
    EXPECT_EQ(kSineTable[48], 0);
    const int head[] = {38, 7719, 21238, 2437, 8855};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(kRandomTable[i], head[i]);
    EXPECT_EQ(kRandomTable[61], 14136);
    EXPECT_EQ(kRandomTable[62], 26928);
    EXPECT_EQ(kRandomTable[63], 1102);
}

TEST(EffectTables, WaveRowShifts) {
    // The upper half of the table moves rows left, the lower half right; amplitude 0 keeps them.
    EXPECT_EQ(WaveRowShift(16, 64), -16);  // (64-32)*64/64 = 32, halved
    EXPECT_EQ(WaveRowShift(48, 64), 16);
    EXPECT_EQ(WaveRowShift(8, 64), -11);  // T=55: 23/2
    EXPECT_EQ(WaveRowShift(8, 30), -5);   // trunc(23*30/64)=10, /2
    EXPECT_EQ(WaveRowShift(40, 30), 5);   // T=9: same distance the other way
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
