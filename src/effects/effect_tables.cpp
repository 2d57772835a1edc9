// The wave's row arithmetic.
#include "effects/effect_tables.h"

namespace qor {

// Amplitude 64 gives -16 at i = 16 and 16 at i = 48; i must lie within 0..64.
int WaveRowShift(int i, int amplitude) {
    if (i < 32) return -(((kSineTable[i] - 32) * amplitude / 64) / 2);
    return ((32 - kSineTable[i]) * amplitude / 64) / 2;
}

std::array<uint8_t, 600> WaveRowIndices(int phase) {
    std::array<uint8_t, 600> rows{};
    // The mask wraps whatever phase comes in to 0..63.
    int i = phase & 63;
    for (int y = 0; y < 600; ++y) {
        rows[y] = static_cast<uint8_t>(i);
        // From phase 0, row 126 uses 63 and row 127 uses 0.
        if (i == 63)
            i = 0;
        else if (y & 1)
            ++i;
    }
    return rows;
}

}  // namespace qor
