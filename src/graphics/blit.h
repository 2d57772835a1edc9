// The blit primitives on 32-bit images: clipping, the choice between the plain and the vector
// arithmetic (the vector form for even clipped widths when the image carries the engine's vector
// flag), and scaling.
#pragma once

#include <cstdint>
#include <vector>

#include "graphics/blit_kernels.h"
#include "graphics/buffer.h"

namespace qor {

// A blit rectangle: destination position and size, source position.
struct BlitRect {
    int x = 0, y = 0, w = 0, h = 0, sx = 0, sy = 0;
};

// Clips r against a destination of dw x dh and a source of sw x sh: a negative destination
// position moves the source position on by as much, a negative source position the destination
// position; the size is then cut to both images. False when nothing is left.
bool ClipBlit(BlitRect& r, int dw, int dh, int sw, int sh);

// An 8-bit index image (and, for PaletteAlpha, its alpha plane of the same layout).
struct IndexImage {
    const uint8_t* index = nullptr;
    const uint8_t* alpha = nullptr;
    int width = 0, height = 0, pitch = 0;
};

using blit::RowKernels;

void Copy(const CBuffer& dst, const CBuffer& src, BlitRect r);
// Colour in red-green-blue order from the low byte; the fourth byte becomes 0.
void Fill(const CBuffer& dst, int x, int y, int w, int h, uint32_t colorref,
          const RowKernels& k = blit::Kernels());
void AlphaBlend(const CBuffer& dst, const CBuffer& src, BlitRect r,
                const RowKernels& k = blit::Kernels());
void OpacityBlend(const CBuffer& dst, const CBuffer& src, BlitRect r, int opacity,
                  const RowKernels& k = blit::Kernels());
void AlphaOpacityBlend(const CBuffer& dst, const CBuffer& src, BlitRect r, int opacity,
                       const RowKernels& k = blit::Kernels());
void AddBlend(const CBuffer& dst, const CBuffer& src, BlitRect r,
              const RowKernels& k = blit::Kernels());
// The source's fourth byte weighs the colour (red-green-blue from the low byte) over the
// destination: shadows and silhouettes.
void ColourMask(const CBuffer& dst, const CBuffer& src, BlitRect r, uint32_t colorref,
                const RowKernels& k = blit::Kernels());
// Index 0 is transparent; other indices write their palette entry (4 bytes: B, G, R, unused).
void PaletteKey(const CBuffer& dst, const IndexImage& src, const uint8_t* palette, BlitRect r,
                const RowKernels& k = blit::Kernels());
// Alpha-weighted palette colours through the division table (256 x 256: [a][v] = v x a / 255).
void PaletteAlpha(const CBuffer& dst, const IndexImage& src, const uint8_t* palette,
                  const uint8_t* division, BlitRect r, const RowKernels& k = blit::Kernels());

// Source index of destination position i, 0 <= i < n, when n positions show m source ones.
std::vector<int> ScaleTable(int n, int m);
// Nearest-pixel scaling of the source rectangle (sx, sy, sw, sh) onto (x, y, w, h); the blend
// form applies AlphaBlend's plain arithmetic with the source pixel's alpha. The fourth byte stays.
void ScaledDraw(const CBuffer& dst, int x, int y, int w, int h, const CBuffer& src, int sx, int sy,
                int sw, int sh, bool blend, const RowKernels& k = blit::Kernels());
// 2x2 and 4x4 averages of the source rectangle at (sx, sy) into dst at (x, y); (w, h) is the
// destination size. The fourth byte stays.
void HalfDown(const CBuffer& dst, int x, int y, int w, int h, const CBuffer& src, int sx, int sy,
              const RowKernels& k = blit::Kernels());
void QuarterDown(const CBuffer& dst, int x, int y, int w, int h, const CBuffer& src, int sx, int sy,
                 const RowKernels& k = blit::Kernels());
// A zoomed draw: the averaging downscales when the ratio is exactly 2 or 4 and averaging is
// asked for, otherwise ScaledDraw.
void ZoomDraw(const CBuffer& dst, int x, int y, int w, int h, const CBuffer& src, int sx, int sy,
              int sw, int sh, bool average, bool blend);

}  // namespace qor
