// The fixed tables and per-pixel rules of the screen effects: the sine table of the wave and the
// particle sway, the particles' constant random table and the wave's rows.
#pragma once

#include <array>
#include <cstdint>

namespace qor {

// floor(32 + 32 sin(2 pi i / 64) + 0.5) for i = 0..64; the wave reads entries 0..63.
inline constexpr std::array<int, 65> kSineTable = {
    32, 35, 38, 41, 44, 47, 50, 52, 55, 57, 59, 60, 62, 63, 63, 64, 64, 64, 63, 63, 62, 60,
    59, 57, 55, 52, 50, 47, 44, 41, 38, 35, 32, 29, 26, 23, 20, 17, 14, 12, 9,  7,  5,  4,
    2,  1,  1,  0,  0,  0,  1,  1,  2,  4,  5,  7,  9,  12, 14, 17, 20, 23, 26, 29, 32};

// The first 64 outputs of the engine's linear congruential generator started from 0: constant,
// so the particles start at the same places in every run.
inline constexpr std::array<int, 64> MakeRandomTable() {
    std::array<int, 64> t{};
    uint32_t x = 0;
    for (int i = 0; i < 64; ++i) {
        x = x * 214013u + 2531011u;
        t[i] = static_cast<int>((x >> 16) & 0x7FFF);
    }
    return t;
}
inline constexpr std::array<int, 64> kRandomTable = MakeRandomTable();

// The wave's horizontal shift of one row for table index i and amplitude a: negative moves the
// row left, positive right.
int WaveRowShift(int i, int amplitude);
// The table index each of the 600 rows uses when the first row uses `phase`: each index serves two
// rows, and the row that used 63 is followed by 0.
std::array<uint8_t, 600> WaveRowIndices(int phase);

}  // namespace qor
