// The mono colour modes and the wave's row arithmetic.
#include "graphics/effect_tables.h"

#include <cstddef>

namespace qor {

// Recolours 32-bit pixels in place and works out how rows move in a 600-row wave. ApplyMono walks
// a bitmap and hands each pixel to MonoPixel, which leaves the fourth byte alone; its weights sum
// to 256, so the grey stays within 0..255. WaveRowIndices picks a table index per row, the kind of
// index WaveRowShift takes.
void MonoPixel(uint8_t* p, int mode) {
    int b = p[0], g = p[1], r = p[2];
    const int y = (b * 151 + g * 77 + r * 28) >> 8;
    switch (mode) {
        case 1:
            b = y - ((y * 56) >> 8);
            g = y - ((y * 8) >> 8);
            r = y + (((255 - y) * 48) >> 8);
            break;
        case 2:
            b -= (b * 51) >> 8;
            g -= (g * 51) >> 8;
            break;
        case 3:
            g -= g >> 2;
            b += (255 - b) >> 3;
            r -= r >> 2;
            break;
        case 4:
            b = 255 - b;
            g = 255 - g;
            r = 255 - r;
            break;
        case 5:
            g -= (g * 80) >> 8;
            r += ((255 - r) * 96) >> 8;
            break;
        case 6:
            b -= (b * 96) >> 8;
            g += ((255 - g) * 32) >> 8;
            r -= (r * 96) >> 8;
            break;
        case 7:
            b -= (b * 192) >> 8;
            g -= (g * 192) >> 8;
            r += ((255 - r) * 32) >> 8;
            break;
        default:  // 0, and 8 and above
            if (mode < 0) return;
            b = g = r = y;
            break;
    }
    p[0] = static_cast<uint8_t>(b);
    p[1] = static_cast<uint8_t>(g);
    p[2] = static_cast<uint8_t>(r);
}

void ApplyMono(uint8_t* bits, int width, int height, int pitch, int mode) {
    if (mode < 0 || !bits) return;
    for (int y = 0; y < height; ++y) {
        // Widening before the multiplication keeps large offsets from overflowing int, and a
        // negative pitch steps upwards.
        uint8_t* row = bits + static_cast<ptrdiff_t>(y) * pitch;
        for (int x = 0; x < width; ++x) MonoPixel(row + x * 4, mode);
    }
}

int WaveRowShift(int i, int amplitude) {
    // An entry of 32 means no shift; an entry of 48 with amplitude 16 gives (16 * 16 / 64) / 2 =
    // 2, negated to -2.
    if (i < 32) return -(((kSineTable[i] - 32) * amplitude / 64) / 2);
    return ((32 - kSineTable[i]) * amplitude / 64) / 2;
}

std::array<uint8_t, 600> WaveRowIndices(int phase) {
    std::array<uint8_t, 600> rows{};
    int i = phase & 63;
    for (int y = 0; y < 600; ++y) {
        rows[y] = static_cast<uint8_t>(i);
        // Index 63 lasts one row, others usually two: from phase 0, row 126 holds 63, row 127
        // holds 0 and row 128 holds 1.
        if (i == 63)
            i = 0;
        else if (y & 1)
            ++i;
    }
    return rows;
}

}  // namespace qor
