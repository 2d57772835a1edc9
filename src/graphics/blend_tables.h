// The multiply, blend and division tables: per-pixel blending as table lookups.
#pragma once

#include <cstdint>
#include <vector>

namespace qor {

struct BlendTables {
    // multiply[a][b] = (b * (a + 1)) >> 8
    std::vector<uint8_t> multiply;  // 256 x 256
    // blend[k][s][d] = min(255, multiply[k][s] + multiply[255 - k][d]): s over d at opacity k
    std::vector<uint8_t> blend;  // 256 x 256 x 256 (16 MiB)
    // division[a][v] = (v * a) / 255: the palette-with-alpha blend and the particles
    std::vector<uint8_t> division;  // 256 x 256

    BlendTables();
    uint8_t Multiply(int a, int b) const { return multiply[(a << 8) | b]; }
    uint8_t Blend(int k, int s, int d) const { return blend[(k << 16) | (s << 8) | d]; }
};

void FillMultiplyTable(uint8_t* table);
void FillBlendTable(const uint8_t* multiply, uint8_t* table);
void FillDivisionTable(uint8_t* table);

}  // namespace qor
