// The scalar references of the row kernels: each arithmetic form written out per channel.
#include "graphics/blit_kernels.h"
#include "platform/cpu_features.h"

namespace qor::blit {

namespace {

// Works out each row operation with ordinary integer code and so defines the bytes the packed sets
// must reproduce; those sets also call these functions for leftover pixels. Plain forms go through
// Mix8 with a weight of 0..255, vector forms through Mix7 with the weight halved, and the two
// round differently. Rows arrive already clipped, and a count of zero writes nothing. The
// functions are reached through the kScalar table, and Kernels picks the table to use on its first
// call and keeps it.
inline uint8_t Clamp255(int v) {
    return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}

// d + ((s - d) x w) >> 8 with an arithmetic shift; always within 0..255.
inline uint8_t Mix8(int d, int s, int w) {
    // The shift rounds down, so full weight is not symmetric: 255 over 0 at weight 255 gives 254,
    // while 0 over 255 gives 0.
    return static_cast<uint8_t>(d + (((s - d) * w) >> 8));
}
// The vector form: weight already halved, >> 7, saturated like the packed instructions.
inline uint8_t Mix7(int d, int s, int w) {
    // Weight 255 arrives as 127, so 255 over 0 gives 32385 >> 7 = 253, one less than Mix8.
    return Clamp255(d + (((s - d) * w) >> 7));
}

void AlphaPlain(uint8_t* d, const uint8_t* s, int n) {
    for (int i = 0; i < n; ++i, d += 4, s += 4) {
        const int a = s[3];
        for (int c = 0; c < 3; ++c) d[c] = Mix8(d[c], s[c], a);
        // The fourth byte takes the weight itself, whereas AlphaVector mixes it like a colour.
        d[3] = static_cast<uint8_t>(a);
    }
}

void AlphaVector(uint8_t* d, const uint8_t* s, int n) {
    for (int i = 0; i < n; ++i, d += 4, s += 4) {
        const int a = s[3] >> 1;
        for (int c = 0; c < 4; ++c) d[c] = Mix7(d[c], s[c], a);
    }
}

void OpacityPlain(uint8_t* d, const uint8_t* s, int n, int op) {
    for (int i = 0; i < n; ++i, d += 4, s += 4)
        for (int c = 0; c < 3; ++c) d[c] = Mix8(d[c], s[c], op);
}

void OpacityVector(uint8_t* d, const uint8_t* s, int n, int op) {
    const int a = op >> 1;
    for (int i = 0; i < n; ++i, d += 4, s += 4)
        for (int c = 0; c < 4; ++c) d[c] = Mix7(d[c], s[c], a);
}

void AlphaOpacityPlain(uint8_t* d, const uint8_t* s, int n, int op) {
    for (int i = 0; i < n; ++i, d += 4, s += 4) {
        const int a = (s[3] * op) >> 8;
        for (int c = 0; c < 3; ++c) d[c] = Mix8(d[c], s[c], a);
        d[3] = static_cast<uint8_t>(a);
    }
}

void AlphaOpacityVector(uint8_t* d, const uint8_t* s, int n, int op) {
    for (int i = 0; i < n; ++i, d += 4, s += 4) {
        // The two shifts equal one shift by 9, which the AVX2 kernel relies on.
        const int a = ((s[3] * op) >> 8) >> 1;
        for (int c = 0; c < 4; ++c) d[c] = Mix7(d[c], s[c], a);
    }
}

void AddPlain(uint8_t* d, const uint8_t* s, int n) {
    for (int i = 0; i < n; ++i, d += 4, s += 4)
        for (int c = 0; c < 3; ++c) d[c] = Clamp255(d[c] + s[c]);
}

void AddVector(uint8_t* d, const uint8_t* s, int n) {
    for (int i = 0; i < n; ++i, d += 4, s += 4)
        for (int c = 0; c < 4; ++c) d[c] = Clamp255(d[c] + s[c]);
}

void ColourMask(uint8_t* d, const uint8_t* s, int n, uint32_t bgr) {
    const int col[3] = {static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                        static_cast<int>((bgr >> 16) & 0xFF)};
    for (int i = 0; i < n; ++i, d += 4, s += 4)
        for (int c = 0; c < 3; ++c) d[c] = Mix8(d[c], col[c], s[3]);
}

void Fill(uint8_t* d, int n, uint32_t pixel) {
    // Whole pixels are stored, so on a little-endian machine the low byte of the value lands in
    // d[0], the blue.
    uint32_t* p = reinterpret_cast<uint32_t*>(d);
    for (int i = 0; i < n; ++i) p[i] = pixel;
}

void HalfDown(uint8_t* d, const uint8_t* s, int sp, int n) {
    for (int i = 0; i < n; ++i, d += 4, s += 8)
        for (int c = 0; c < 3; ++c)
            d[c] = static_cast<uint8_t>((s[c] + s[c + 4] + s[sp + c] + s[sp + c + 4]) >> 2);
}

void QuarterDown(uint8_t* d, const uint8_t* s, int sp, int n) {
    for (int i = 0; i < n; ++i, d += 4, s += 16)
        for (int c = 0; c < 3; ++c) {
            int sum = 0;
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 4; ++x) sum += s[y * sp + x * 4 + c];
            d[c] = static_cast<uint8_t>(sum >> 4);
        }
}

void PaletteKey(uint8_t* d, const uint8_t* index, const uint8_t* palette, int n) {
    for (int i = 0; i < n; ++i, d += 4) {
        if (!index[i]) continue;
        const uint8_t* p = palette + index[i] * 4;
        d[0] = p[0], d[1] = p[1], d[2] = p[2], d[3] = 0;
    }
}

void PaletteAlpha(uint8_t* d, const uint8_t* index, const uint8_t* alpha, const uint8_t* palette,
                  const uint8_t* division, int n) {
    for (int i = 0; i < n; ++i, d += 4) {
        const int a = alpha[i];
        if (a == 0) continue;
        const uint8_t* p = palette + index[i] * 4;
        if (a == 255) {
            d[0] = p[0], d[1] = p[1], d[2] = p[2];
        } else {
            // Row a of the table starts at a x 256. With a = 64, d = 100 and p = 200 the parts are
            // 74 and 50, giving 124; both round down and the weights add up to 255, so the sum
            // fits a byte.
            const uint8_t* keep = division + ((255 - a) << 8);
            const uint8_t* take = division + (a << 8);
            for (int c = 0; c < 3; ++c) d[c] = static_cast<uint8_t>(keep[d[c]] + take[p[c]]);
        }
        d[3] = 0;
    }
}

void ScaledCopy(uint8_t* d, const uint8_t* srow, const int* offsets, int n) {
    for (int i = 0; i < n; ++i, d += 4) {
        // The offsets count bytes, already multiplied by 4 in ScaledDraw.
        const uint8_t* s = srow + offsets[i];
        d[0] = s[0], d[1] = s[1], d[2] = s[2];
    }
}

void ScaledBlend(uint8_t* d, const uint8_t* srow, const int* offsets, int n) {
    for (int i = 0; i < n; ++i, d += 4) {
        const uint8_t* s = srow + offsets[i];
        for (int c = 0; c < 3; ++c) d[c] = Mix8(d[c], s[c], s[3]);
    }
}

}  // namespace

// Filled by position: the order must follow the struct, and swapping two entries of the same type
// would still compile.
const RowKernels kScalar = {
    AlphaPlain, AlphaVector,  OpacityPlain, OpacityVector, AlphaOpacityPlain, AlphaOpacityVector,
    AddPlain,   AddVector,    ColourMask,   Fill,          HalfDown,          QuarterDown,
    PaletteKey, PaletteAlpha, ScaledCopy,   ScaledBlend};

const RowKernels& Kernels() {
    // A local static is initialised once even with several threads calling; the explicit return
    // type keeps it a reference to the table.
    static const RowKernels& chosen = [&]() -> const RowKernels& {
        const platform::CpuFeatures cpu = platform::ProbeCpu();
        if (cpu.avx2) return kAvx2;
        if (cpu.sse2) return kSse2;
        return kScalar;
    }();
    return chosen;
}

}  // namespace qor::blit
