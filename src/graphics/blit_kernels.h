// Row kernels of the blend primitives: a plain scalar reference of each arithmetic form and the
// SSE2 and AVX2 kernels that must match it byte for byte; the primitives pick a set at run time.
#pragma once

#include <cstdint>

namespace qor::blit {

// Rows of n pixels (B, G, R, X). "Plain" is the per-channel arithmetic with >> 8 on B, G, R;
// "Vector" is the two-pixels-at-a-time form of the original: halved weight, >> 7, all four bytes.
struct RowKernels {
    void (*alphaPlain)(uint8_t* d, const uint8_t* s, int n);
    void (*alphaVector)(uint8_t* d, const uint8_t* s, int n);
    void (*opacityPlain)(uint8_t* d, const uint8_t* s, int n, int opacity);
    void (*opacityVector)(uint8_t* d, const uint8_t* s, int n, int opacity);
    void (*alphaOpacityPlain)(uint8_t* d, const uint8_t* s, int n, int opacity);
    void (*alphaOpacityVector)(uint8_t* d, const uint8_t* s, int n, int opacity);
    void (*addPlain)(uint8_t* d, const uint8_t* s, int n);
    void (*addVector)(uint8_t* d, const uint8_t* s, int n);
    // d + ((c - d) x A) >> 8 on B, G, R with A the source's fourth byte; X kept.
    void (*colourMask)(uint8_t* d, const uint8_t* s, int n, uint32_t bgr);
    void (*fill)(uint8_t* d, int n, uint32_t pixel);
    // One destination row of a 2x2 / 4x4 average from the source rows starting at s (pitch sp).
    void (*halfDown)(uint8_t* d, const uint8_t* s, int sp, int n);
    void (*quarterDown)(uint8_t* d, const uint8_t* s, int sp, int n);
    // Index 0 keeps the pixel; others write the palette entry's B, G, R and a fourth byte 0.
    void (*paletteKey)(uint8_t* d, const uint8_t* index, const uint8_t* palette, int n);
    // Alpha 0 keeps the pixel; others T[255 - a][d] + T[a][p] with T the division table
    // ([a][v] = v x a / 255), fourth byte 0.
    void (*paletteAlpha)(uint8_t* d, const uint8_t* index, const uint8_t* alpha,
                         const uint8_t* palette, const uint8_t* division, int n);
    // Nearest-pixel rows: destination pixel i from the source row at byte offset offsets[i];
    // B, G, R copied, or blended by the source alpha with the plain arithmetic; fourth byte kept.
    void (*scaledCopy)(uint8_t* d, const uint8_t* srow, const int* offsets, int n);
    void (*scaledBlend)(uint8_t* d, const uint8_t* srow, const int* offsets, int n);
};

extern const RowKernels kScalar;
// The palette and scaling rows are gathers, which SSE2 lacks: its set uses the scalar ones.
extern const RowKernels kSse2;  // equals kScalar where the target has no SSE2
extern const RowKernels kAvx2;  // only to be used when the processor has AVX2

// The best set the processor offers (probed once).
const RowKernels& Kernels();

}  // namespace qor::blit
