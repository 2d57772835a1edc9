// Filling the multiply, blend and division tables.
#include "graphics/blend_tables.h"

#include <algorithm>

namespace qor {

// Fills the three lookup tables of BlendTables, whose constructor must fill multiply before blend
// because each blend entry adds two multiply entries. The factor a + 1 lets a = 255 return b
// unchanged.
void FillMultiplyTable(uint8_t* table) {
    for (int a = 0; a < 256; ++a)
        for (int b = 0; b < 256; ++b)
            table[(a << 8) | b] = static_cast<uint8_t>((b * (a + 1)) >> 8);
}

// k = 128, s = 200, d = 100 gives 100 + 50 = 150; at k = 255 the result is s, at k = 0 it is d.
void FillBlendTable(const uint8_t* mul, uint8_t* table) {
    for (int k = 0; k < 256; ++k) {
        const uint8_t* ms = mul + (k << 8);
        const uint8_t* md = mul + ((255 - k) << 8);
        uint8_t* row = table + (k << 16);
        for (int s = 0; s < 256; ++s) {
            const int a = ms[s];
            uint8_t* out = row + (s << 8);
            for (int d = 0; d < 256; ++d) out[d] = static_cast<uint8_t>(std::min(255, a + md[d]));
        }
    }
}

void FillDivisionTable(uint8_t* table) {
    for (int a = 0; a < 256; ++a)
        for (int v = 0; v < 256; ++v) table[(a << 8) | v] = static_cast<uint8_t>(v * a / 255);
}

BlendTables::BlendTables() : multiply(256 * 256), blend(256 * 256 * 256), division(256 * 256) {
    FillMultiplyTable(multiply.data());
    FillBlendTable(multiply.data(), blend.data());
    FillDivisionTable(division.data());
}

}  // namespace qor
