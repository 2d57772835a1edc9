// Clipping and dispatch of the blit primitives.
#include "graphics/blit.h"

#include <algorithm>
#include <cstring>

namespace qor {

namespace {

// Draws rectangles between 32-bit images by cutting each request to what exists and handing the
// surviving rows to kernels from a RowKernels table. The entry points refuse unusable images
// first, then clip, then walk the rows with byte addresses of four bytes a pixel. For the blends
// the order of cuts matters, because the plain or vector arithmetic is picked between the image
// clip and the write box. Scaling and averaging keep the mapping of the full rectangle and limit
// only which destination pixels are drawn. A refused or wholly clipped draw returns silently.
bool Clip1(int& x, int& len, int& sx, int dlen, int slen) {
    if (x < 0) {
        // With x = -3, len = 10 and sx = 2, three pixels fall off the front: len becomes 7, sx 5
        // and x 0.
        len += x;
        sx -= x;
        x = 0;
    }
    // Comes after the destination cut because that one raises sx: x = -5 with sx = -2 has already
    // become sx = 3 and needs no second cut.
    if (sx < 0) {
        len += sx;
        x -= sx;
        sx = 0;
    }
    // Past this test all three terms of the min are at least 1.
    if (len <= 0 || x >= dlen || sx >= slen) return false;
    len = std::min({len, dlen - x, slen - sx});
    return len > 0;
}

// The two forms can give different bytes, so this chooses a result and not just a speed: on a
// flagged image 10 pixels take the vector form, 7 the plain one.
bool IsVector(const CBuffer& dst, int w) {
    return dst.VectorPath() && (w % 2) == 0;
}

template <class Row>
void ForRows(const CBuffer& dst, const CBuffer& src, const BlitRect& r, Row row) {
    // Nothing is checked here, so r must already lie inside both images.
    for (int j = 0; j < r.h; ++j)
        row(dst.Row(r.y + j) + r.x * 4, src.Row(r.sy + j) + r.sx * 4, r.w);
}

// The row kernels step four bytes a pixel, so an image of another depth must be refused before any
// address is formed.
bool Usable(const CBuffer& b) {
    return !b.Empty() && b.BytesPerPixel() == 4;
}

// Keeps a clipped rectangle inside the destination's write box, moving the source start along.
bool Scissor(const CBuffer& dst, BlitRect& r) {
    const Rect b = dst.WriteBox();
    // The source start moves by the same amount as the destination, so the remaining pixels keep
    // their source pixels: r.x = 2 with a box starting at 10 gives left = 8, and sx grows by 8.
    const int left = std::max(0, b.x - r.x), top = std::max(0, b.y - r.y);
    r.x += left, r.sx += left, r.w -= left;
    r.y += top, r.sy += top, r.h -= top;
    // Measured from the moved r.x; a rectangle outside the box ends with a size of zero or less,
    // which the return reports as false.
    r.w = std::min(r.w, b.Right() - r.x);
    r.h = std::min(r.h, b.Bottom() - r.y);
    return r.w > 0 && r.h > 0;
}

// Clips to both images and then to the write box; the arithmetic form is chosen between the two
// (by the width clipped to the whole image), so a scissored draw gives the same bytes.
bool ClipForm(const CBuffer& dst, int sw, int sh, BlitRect& r, bool& vector) {
    if (!ClipBlit(r, dst.Width(), dst.Height(), sw, sh)) return false;
    // A clipped width of 10 picks the vector form even if the write box then leaves 7 columns.
    vector = IsVector(dst, r.w);
    return Scissor(dst, r);
}

}  // namespace

bool ClipBlit(BlitRect& r, int dw, int dh, int sw, int sh) {
    // When the first axis fails the second is not touched, so after false r may be partly clipped
    // and should not be used.
    return Clip1(r.x, r.w, r.sx, dw, sw) && Clip1(r.y, r.h, r.sy, dh, sh);
}

void Copy(const CBuffer& dst, const CBuffer& src, BlitRect r) {
    if (!Usable(dst) || !Usable(src) ||
        !ClipBlit(r, dst.Width(), dst.Height(), src.Width(), src.Height()) || !Scissor(dst, r))
        return;
    // The fourth byte is copied too; memmove allows the two ranges of a row to overlap when both
    // images share memory.
    ForRows(dst, src, r, [](uint8_t* d, const uint8_t* s, int n) { std::memmove(d, s, n * 4u); });
}

void Fill(const CBuffer& dst, int x, int y, int w, int h, uint32_t colorref, const RowKernels& k) {
    if (!Usable(dst)) return;
    const Rect r = Rect{x, y, w, h}.Intersect(dst.WriteBox());
    if (r.Empty()) return;
    // Swaps the first and third bytes and drops the top one: 0x00112233 becomes 0x00332211.
    const uint32_t px = ((colorref & 0xFF) << 16) | (colorref & 0xFF00) | ((colorref >> 16) & 0xFF);
    for (int j = r.y; j < r.Bottom(); ++j) k.fill(dst.Row(j) + r.x * 4, r.width, px);
}

void AlphaBlend(const CBuffer& dst, const CBuffer& src, BlitRect r, const RowKernels& k) {
    bool vector = false;
    if (!Usable(dst) || !Usable(src) || !ClipForm(dst, src.Width(), src.Height(), r, vector))
        return;
    ForRows(dst, src, r, vector ? k.alphaVector : k.alphaPlain);
}

void OpacityBlend(const CBuffer& dst, const CBuffer& src, BlitRect r, int opacity,
                  const RowKernels& k) {
    bool vector = false;
    if (!Usable(dst) || !Usable(src) || !ClipForm(dst, src.Width(), src.Height(), r, vector))
        return;
    // The packed kernels work in 16-bit lanes and rely on a weight of 0..255.
    const int op = std::clamp(opacity, 0, 255);
    const auto row = vector ? k.opacityVector : k.opacityPlain;
    ForRows(dst, src, r, [&](uint8_t* d, const uint8_t* s, int n) { row(d, s, n, op); });
}

void AlphaOpacityBlend(const CBuffer& dst, const CBuffer& src, BlitRect r, int opacity,
                       const RowKernels& k) {
    // The opacity kernels form (alpha x opacity) >> 8, which would turn alpha 255 at opacity 255
    // into 254, so full opacity takes the unweighted blend.
    if (opacity >= 255) return AlphaBlend(dst, src, r, k);
    bool vector = false;
    if (!Usable(dst) || !Usable(src) || !ClipForm(dst, src.Width(), src.Height(), r, vector))
        return;
    const int op = std::max(0, opacity);
    const auto row = vector ? k.alphaOpacityVector : k.alphaOpacityPlain;
    ForRows(dst, src, r, [&](uint8_t* d, const uint8_t* s, int n) { row(d, s, n, op); });
}

void AddBlend(const CBuffer& dst, const CBuffer& src, BlitRect r, const RowKernels& k) {
    bool vector = false;
    if (!Usable(dst) || !Usable(src) || !ClipForm(dst, src.Width(), src.Height(), r, vector))
        return;
    ForRows(dst, src, r, vector ? k.addVector : k.addPlain);
}

void ColourMask(const CBuffer& dst, const CBuffer& src, BlitRect r, uint32_t colorref,
                const RowKernels& k) {
    if (!Usable(dst) || !Usable(src) ||
        !ClipBlit(r, dst.Width(), dst.Height(), src.Width(), src.Height()) || !Scissor(dst, r))
        return;
    const uint32_t bgr =
        ((colorref & 0xFF) << 16) | (colorref & 0xFF00) | ((colorref >> 16) & 0xFF);
    ForRows(dst, src, r, [&](uint8_t* d, const uint8_t* s, int n) { k.colourMask(d, s, n, bgr); });
}

void PaletteKey(const CBuffer& dst, const IndexImage& src, const uint8_t* palette, BlitRect r,
                const RowKernels& k) {
    if (!Usable(dst) || !src.index || !palette ||
        !ClipBlit(r, dst.Width(), dst.Height(), src.width, src.height) || !Scissor(dst, r))
        return;
    // Index rows hold one byte a pixel, so r.sx is added unscaled while r.x is multiplied by 4;
    // ForRows would multiply both.
    for (int j = 0; j < r.h; ++j)
        k.paletteKey(dst.Row(r.y + j) + r.x * 4,
                     src.index + static_cast<ptrdiff_t>(r.sy + j) * src.pitch + r.sx, palette, r.w);
}

void PaletteAlpha(const CBuffer& dst, const IndexImage& src, const uint8_t* palette,
                  const uint8_t* division, BlitRect r, const RowKernels& k) {
    if (!Usable(dst) || !src.index || !src.alpha || !palette || !division ||
        !ClipBlit(r, dst.Width(), dst.Height(), src.width, src.height) || !Scissor(dst, r))
        return;
    for (int j = 0; j < r.h; ++j) {
        // One offset serves both planes, so they must share a pitch; it is widened before the
        // multiplication to keep the product out of int range limits.
        const ptrdiff_t off = static_cast<ptrdiff_t>(r.sy + j) * src.pitch + r.sx;
        k.paletteAlpha(dst.Row(r.y + j) + r.x * 4, src.index + off, src.alpha + off, palette,
                       division, r.w);
    }
}

std::vector<int> ScaleTable(int n, int m) {
    std::vector<int> t(std::max(0, n), 0);
    if (m <= 0) return t;
    for (int i = 0; i < n; ++i) {
        // Rounds to the nearest source position, which can reach m and needs the min below: n = 4,
        // m = 2 gives 0.5, 1.0, 1.5 and 2.0, so the table is 0, 1, 1, 1.
        const float f =
            static_cast<float>(i) * static_cast<float>(m) / static_cast<float>(n) + 0.5f;
        t[i] = std::min(static_cast<int>(f), m - 1);
    }
    return t;
}

namespace {

// Cuts a source rectangle to its image; false when nothing of it is inside.
bool ClipSource(const CBuffer& src, int& sx, int& sy, int& sw, int& sh) {
    // Only the source shrinks here; ScaledDraw then spreads what is left over the full destination
    // size.
    if (sx < 0) sw += sx, sx = 0;
    if (sy < 0) sh += sy, sy = 0;
    sw = std::min(sw, src.Width() - sx);
    sh = std::min(sh, src.Height() - sy);
    return sw > 0 && sh > 0;
}

// The part of a w x h rectangle at (x, y) inside the image's write box, relative to (x, y): the
// destination columns and rows to draw.
Rect VisiblePart(const CBuffer& dst, int x, int y, int w, int h) {
    return Rect{x, y, w, h}.Intersect(dst.WriteBox()).Moved({-x, -y});
}

}  // namespace

void ScaledDraw(const CBuffer& dst, int x, int y, int w, int h, const CBuffer& src, int sx, int sy,
                int sw, int sh, bool blend, const RowKernels& k) {
    if (!Usable(dst) || !Usable(src) || w <= 0 || h <= 0 || !ClipSource(src, sx, sy, sw, sh))
        return;
    const Rect v = VisiblePart(dst, x, y, w, h);
    if (v.Empty()) return;
    // The tables span the full w x h and not the visible part, so a scissored draw picks the same
    // source pixels as an open one.
    std::vector<int> cols = ScaleTable(w, sw);
    const std::vector<int> rows = ScaleTable(h, sh);
    for (int& c : cols) c = (c + sx) * 4;  // byte offsets into a source row
    const auto row = blend ? k.scaledBlend : k.scaledCopy;
    for (int j = v.y; j < v.Bottom(); ++j)
        row(dst.Row(y + j) + (x + v.x) * 4, src.Row(sy + rows[j]), cols.data() + v.x, v.width);
}

namespace {

void AverageDown(const CBuffer& dst, int x, int y, int w, int h, const CBuffer& src, int sx, int sy,
                 int factor, void (*row)(uint8_t*, const uint8_t*, int, int)) {
    if (!Usable(dst) || !Usable(src) || w <= 0 || h <= 0 || sx < 0 || sy < 0) return;
    // The whole source block of every destination pixel must exist.
    w = std::min(w, (src.Width() - sx) / factor);
    // The division drops an incomplete block: 9 source rows at factor 4 give 2 destination rows.
    h = std::min(h, (src.Height() - sy) / factor);
    const Rect v = VisiblePart(dst, x, y, w, h);
    if (v.Empty()) return;
    // Only the first source row of a block is passed; the kernel reaches the others through the
    // pitch.
    for (int j = v.y; j < v.Bottom(); ++j)
        row(dst.Row(y + j) + (x + v.x) * 4, src.Row(sy + j * factor) + (sx + v.x * factor) * 4,
            src.Pitch(), v.width);
}

}  // namespace

void HalfDown(const CBuffer& dst, int x, int y, int w, int h, const CBuffer& src, int sx, int sy,
              const RowKernels& k) {
    AverageDown(dst, x, y, w, h, src, sx, sy, 2, k.halfDown);
}

void QuarterDown(const CBuffer& dst, int x, int y, int w, int h, const CBuffer& src, int sx, int sy,
                 const RowKernels& k) {
    AverageDown(dst, x, y, w, h, src, sx, sy, 4, k.quarterDown);
}

void ZoomDraw(const CBuffer& dst, int x, int y, int w, int h, const CBuffer& src, int sx, int sy,
              int sw, int sh, bool average, bool blend) {
    if (average && w > 0 && h > 0) {
        // Both axes must match the ratio: 100 x 80 onto 50 x 20 goes to ScaledDraw.
        if (sw == w * 2 && sh == h * 2) return HalfDown(dst, x, y, w, h, src, sx, sy);
        if (sw == w * 4 && sh == h * 4) return QuarterDown(dst, x, y, w, h, src, sx, sy);
    }
    ScaledDraw(dst, x, y, w, h, src, sx, sy, sw, sh, blend);
}

}  // namespace qor
