// Decoding the picture kinds into picture fields, and the mono conversion.
#include "graphics/picture.h"

#include <algorithm>
#include <cstring>

#include "graphics/blit.h"

namespace qor {

namespace {

constexpr int kMaskWidth = 800, kMaskHeight = 600;
constexpr size_t kPaletteOffset = 54, kPaletteSize = 1024;
constexpr int kMaxSide = 32767;  // the picture fields are 16-bit

class Bytes {
  public:
    explicit Bytes(std::span<const uint8_t> f) : m_f(f) {}
    size_t size() const { return m_f.size(); }
    bool Has(size_t off, size_t n) const { return off <= m_f.size() && n <= m_f.size() - off; }
    const uint8_t* At(size_t off) const { return m_f.data() + off; }
    uint32_t U16(size_t off) const { return m_f[off] | (m_f[off + 1] << 8); }
    uint32_t U32(size_t off) const {
        return m_f[off] | (m_f[off + 1] << 8) | (m_f[off + 2] << 16) |
               (static_cast<uint32_t>(m_f[off + 3]) << 24);
    }
    int32_t I32(size_t off) const { return static_cast<int32_t>(U32(off)); }
    uint8_t operator[](size_t off) const { return m_f[off]; }

  private:
    std::span<const uint8_t> m_f;
};

struct Header {
    uint32_t dataOffset = 0;
    int32_t width = 0, height = 0;  // height as stored, with its sign
    int8_t kind = 0;
};

bool ReadHeader(const Bytes& f, Header& h) {
    if (!f.Has(0, kPictureHeaderSize)) return false;
    h.dataOffset = f.U32(10);
    h.width = f.I32(18);
    h.height = f.I32(22);
    h.kind = static_cast<int8_t>(f[28]);
    return true;
}

bool ValidSize(int64_t w, int64_t h, int64_t frames = 1) {
    return w >= 1 && h >= 1 && w <= kMaxSide && h <= kMaxSide && frames >= 1 &&
           w * h * frames <= kMaxPicturePixels;
}

int64_t AbsHeight(int32_t h) {
    return h < 0 ? -int64_t{h} : int64_t{h};
}

// The component stream: B, G, R of each pixel in turn; a pixel's alpha comes with the code that
// writes its third component. A run reaching past the picture is cut at its end; data ending
// before the picture is full are an error.
bool DecodeComponents(const Bytes& f, size_t pos, uint8_t* dst, size_t pixels) {
    const size_t total = pixels * 3;
    size_t k = 0;
    auto put = [&](uint8_t v, uint8_t alpha) {
        uint8_t* p = dst + (k / 3) * 4;
        const size_t ch = k % 3;
        p[ch] = v;
        if (ch == 2) p[3] = alpha;
        ++k;
    };
    while (k < total) {
        if (!f.Has(pos, 2)) return false;
        const uint8_t c = f[pos], n = f[pos + 1];
        pos += 2;
        if (c == 0) {
            for (int i = 0; i < n && k < total; ++i) put(0, 0);
        } else if (c == 255) {
            const size_t m = std::min<size_t>(n, total - k);
            if (!f.Has(pos, m)) return false;
            for (size_t i = 0; i < m; ++i) put(f[pos + i], 255);
            pos += n;
        } else {
            put(n, c);
        }
    }
    return true;
}

// The index stream of kind -8: index and alpha planes of `pixels` bytes each.
bool DecodeIndices(const Bytes& f, size_t pos, uint8_t* index, uint8_t* alpha, size_t pixels) {
    size_t k = 0;
    while (k < pixels) {
        if (!f.Has(pos, 2)) return false;
        const uint8_t c = f[pos], n = f[pos + 1];
        pos += 2;
        if (c == 0) {
            for (int i = 0; i < n && k < pixels; ++i, ++k) index[k] = 0, alpha[k] = 0;
        } else if (c == 255) {
            const size_t m = std::min<size_t>(n, pixels - k);
            if (!f.Has(pos, m)) return false;
            for (size_t i = 0; i < m; ++i, ++k) index[k] = f[pos + i], alpha[k] = 255;
            pos += n;
        } else {
            index[k] = n, alpha[k] = c;
            ++k;
        }
    }
    return true;
}

// Rows of 3-byte colours (kind 24) or palette indices (kind 8 expanded) into 32-bit pixels,
// flipped when the stored height is positive.
void ColourRows(const uint8_t* src, bool indexed, const uint8_t* palette, int w, int h,
                bool bottomUp, uint8_t* dst) {
    const size_t srcRow = static_cast<size_t>(w) * (indexed ? 1 : 3);
    for (int y = 0; y < h; ++y) {
        const uint8_t* s = src + srcRow * (bottomUp ? h - 1 - y : y);
        uint8_t* d = dst + static_cast<size_t>(y) * w * 4;
        for (int x = 0; x < w; ++x, d += 4) {
            const uint8_t* c = indexed ? palette + s[x] * 4 : s + x * 3;
            d[0] = c[0], d[1] = c[1], d[2] = c[2], d[3] = 255;
        }
    }
}

bool DecodeIndexed(const Bytes& f, const Header& h, const DecodeOptions& o, Picture& p) {
    const int64_t w = h.width, ht = AbsHeight(h.height);
    if (!ValidSize(w, ht) || !f.Has(kPaletteOffset, kPaletteSize) ||
        !f.Has(h.dataOffset, static_cast<size_t>(w * ht)))
        return false;
    const uint8_t* rows = f.At(h.dataOffset);
    const bool bottomUp = h.height > 0;
    std::memcpy(p.palette.data(), f.At(kPaletteOffset), kPaletteSize);
    if (o.expand8 && !o.mask) {
        p.kind = kKindColour;
        p.width = static_cast<int16_t>(w);
        p.height = static_cast<int16_t>(ht);
        p.pixels.assign(static_cast<size_t>(w * ht * 4), 0);
        ColourRows(rows, true, p.palette.data(), w, ht, bottomUp, p.pixels.data());
        return true;
    }
    p.kind = kKindIndexed;
    const int outW = o.mask ? kMaskWidth : static_cast<int>(w);
    const int outH = o.mask ? kMaskHeight : static_cast<int>(ht);
    p.width = static_cast<int16_t>(outW);
    p.height = static_cast<int16_t>(outH);
    p.pixels.assign(static_cast<size_t>(outW) * outH * 2, 0);
    uint8_t* index = p.pixels.data();
    if (o.mask && !bottomUp) return true;  // a mask stored top row first stays cleared
    if (!o.mask || (w == kMaskWidth && ht == kMaskHeight)) {
        for (int y = 0; y < outH; ++y)
            std::memcpy(index + static_cast<size_t>(y) * outW,
                        rows + static_cast<size_t>(w) * (bottomUp ? ht - 1 - y : y), outW);
        return true;
    }
    const std::vector<int> cols = ScaleTable(kMaskWidth, static_cast<int>(w));
    const std::vector<int> lines = ScaleTable(kMaskHeight, static_cast<int>(ht));
    for (int y = 0; y < kMaskHeight; ++y) {
        const uint8_t* s = rows + static_cast<size_t>(w) * (ht - 1 - lines[y]);
        uint8_t* d = index + static_cast<size_t>(y) * kMaskWidth;
        for (int x = 0; x < kMaskWidth; ++x) d[x] = s[cols[x]];
    }
    return true;
}

bool DecodeColour(const Bytes& f, const Header& h, Picture& p) {
    const int64_t w = h.width, ht = AbsHeight(h.height);
    if (!ValidSize(w, ht) || !f.Has(h.dataOffset, static_cast<size_t>(w * ht * 3))) return false;
    p.kind = kKindColour;
    p.width = static_cast<int16_t>(w);
    p.height = static_cast<int16_t>(ht);
    p.pixels.assign(static_cast<size_t>(w * ht * 4), 0);
    ColourRows(f.At(h.dataOffset), false, nullptr, w, ht, h.height > 0, p.pixels.data());
    return true;
}

bool DecodeRunLength(const Bytes& f, const Header& h, Picture& p) {
    const int64_t w = h.width, ht = AbsHeight(h.height);
    if (!ValidSize(w, ht)) return false;
    p.kind = kKindRunLength;
    p.width = static_cast<int16_t>(w);
    p.height = static_cast<int16_t>(ht);
    p.pixels.assign(static_cast<size_t>(w * ht * 4), 0);
    return DecodeComponents(f, h.dataOffset, p.pixels.data(), static_cast<size_t>(w * ht));
}

bool DecodeIndexedRunLength(const Bytes& f, const Header& h, Picture& p) {
    const int64_t w = h.width, ht = AbsHeight(h.height);
    if (!ValidSize(w, ht) || !f.Has(kPaletteOffset, kPaletteSize)) return false;
    p.kind = kKindIndexedRunLength;
    p.width = static_cast<int16_t>(w);
    p.height = static_cast<int16_t>(ht);
    std::memcpy(p.palette.data(), f.At(kPaletteOffset), kPaletteSize);
    const size_t n = static_cast<size_t>(w * ht);
    p.pixels.assign(n * 2, 0);
    return DecodeIndices(f, h.dataOffset, p.pixels.data(), p.pixels.data() + n, n);
}

// The sequence block: records of (unused, repeat type, steps n, n frame numbers). Every record
// must lie inside the block and name existing frames.
bool ReadSequences(const Bytes& f, size_t blockPos, size_t blockSize, int count, int frames,
                   Picture& p) {
    p.sequenceBlock.assign(f.At(blockPos), f.At(blockPos) + blockSize);
    p.sequences.clear();
    size_t pos = 0;
    for (int i = 0; i < count; ++i) {
        if (blockSize - pos < 4) return false;
        const uint8_t* r = p.sequenceBlock.data() + pos;
        const int steps = r[2] | (r[3] << 8);
        if ((blockSize - pos - 4) / 2 < static_cast<size_t>(steps)) return false;
        for (int s = 0; s < steps; ++s)
            if ((r[4 + 2 * s] | (r[5 + 2 * s] << 8)) >= frames) return false;
        p.sequences.push_back({steps, 0, r[1] == 2 ? 0 : 1});
        pos += 4 + 2 * static_cast<size_t>(steps);
    }
    return true;
}

// Cell groups: one picture per group after the first, made from the group's first frame, and
// each such group's rectangle cleared in the frames the first sequence shows, so the cells are
// drawn over a hole rather than twice (sequence 3 keeps its area, as the engine always did).
void BuildCellGroups(Picture& p) {
    const int frames = p.frameCount;
    const int groups = frames ? p.cells[frames - 1].group + 1 : 0;
    std::vector<int> firstFrame(groups, -1);
    for (int i = 0; i < frames; ++i)
        if (firstFrame[p.cells[i].group] < 0) firstFrame[p.cells[i].group] = i;
    for (int g = 1; g < groups; ++g) p.cells.push_back(p.cells[firstFrame[g]]);
    for (int s = 1; s < p.sequenceCount && s < groups; ++s) {
        if (s == 3) continue;
        const CellPicture& area = p.cells[firstFrame[s]];
        for (int step = 0; step < p.sequences[0].steps; ++step) {
            CellPicture& base = p.cells[p.StepFrame(0, step)];
            const int x0 = std::max(area.x, base.x),
                      x1 = std::min(area.x + area.width, base.x + base.width);
            const int y0 = std::max(area.y, base.y),
                      y1 = std::min(area.y + area.height, base.y + base.height);
            for (int y = y0; y < y1; ++y)
                std::memset(base.pixels.data() +
                                (static_cast<size_t>(y - base.y) * base.width + (x0 - base.x)) * 4,
                            0, std::max(0, x1 - x0) * 4u);
        }
    }
}

bool DecodeAnimation(const Bytes& f, const Header& h, Picture& p) {
    if (!f.Has(0, kAnimationHeaderEnd)) return false;
    const int seqCount = static_cast<int>(f.U16(56));
    const int frames = static_cast<int>(f.U16(58));
    const size_t blockSize = f.U32(62);
    const size_t blockPos = kAnimationHeaderEnd + 4 * static_cast<size_t>(frames);
    if (frames < 1 || !f.Has(blockPos, blockSize)) return false;
    const int64_t w = h.width, ht = AbsHeight(h.height);
    p.kind = h.kind;
    p.frameCount = frames;
    p.sequenceCount = seqCount;
    if (!ReadSequences(f, blockPos, blockSize, seqCount, frames, p)) return false;
    if (h.kind == kKindAnimCells) {
        int64_t total = 0;
        int group = 0, lastByte = -1;
        for (int k = 0; k < frames; ++k) {
            const size_t at = f.U32(kAnimationHeaderEnd + 4 * k);
            if (!f.Has(at, 17)) return false;
            CellPicture c;
            c.x = f.I32(at), c.y = f.I32(at + 4), c.width = f.I32(at + 8),
            c.height = f.I32(at + 12);
            // Rectangles lie within the 16-bit range the scene positions pictures in.
            if (!ValidSize(c.width, c.height) || c.x < -kMaxSide || c.x > kMaxSide ||
                c.y < -kMaxSide || c.y > kMaxSide ||
                (total += int64_t{c.width} * c.height) > kMaxPicturePixels)
                return false;
            if (lastByte >= 0 && f[at + 16] != lastByte) ++group;
            lastByte = f[at + 16];
            c.group = group;
            c.pixels.assign(static_cast<size_t>(c.width) * c.height * 4, 0);
            if (!DecodeComponents(f, at + 17, c.pixels.data(),
                                  static_cast<size_t>(c.width) * c.height))
                return false;
            p.cells.push_back(std::move(c));
        }
        // The object's size is that of the first frame's rectangle, the base picture.
        p.width = static_cast<int16_t>(std::clamp<int64_t>(w, 0, kMaxSide));
        p.height = static_cast<int16_t>(std::clamp<int64_t>(ht, 0, kMaxSide));
        if (p.sequenceCount < 1 || p.sequences[0].steps < 1) return false;
        BuildCellGroups(p);
        return true;
    }
    if (!ValidSize(w, ht, frames)) return false;
    p.width = static_cast<int16_t>(w);
    p.height = static_cast<int16_t>(ht);
    const size_t framePixels = static_cast<size_t>(w * ht);
    p.pixels.assign(framePixels * 4 * frames, 0);
    for (int k = 0; k < frames; ++k) {
        const size_t at = f.U32(kAnimationHeaderEnd + 4 * k);
        uint8_t* dst = p.pixels.data() + framePixels * 4 * k;
        if (h.kind == kKindAnimStacked && k == 0) {
            if (!f.Has(at, framePixels * 3)) return false;
            ColourRows(f.At(at), false, nullptr, w, ht, false, dst);
        } else if (!DecodeComponents(f, at, dst, framePixels)) {
            return false;
        }
    }
    return true;
}

}  // namespace

int Picture::StepFrame(int sequence, int step) const {
    size_t pos = 0;
    for (int i = 0; i < sequenceCount; ++i) {
        if (sequenceBlock.size() - pos < 4) return -1;
        const uint8_t* r = sequenceBlock.data() + pos;
        const int steps = r[2] | (r[3] << 8);
        if (i == sequence) {
            if (step < 0 || step >= steps || (sequenceBlock.size() - pos - 4) / 2 < size_t(steps))
                return -1;
            return r[4 + 2 * step] | (r[5 + 2 * step] << 8);
        }
        pos += 4 + 2 * static_cast<size_t>(steps);
    }
    return -1;
}

void Picture::Clear() {
    *this = Picture{};
}

DecodeStatus DecodePicture(std::span<const uint8_t> file, Picture& pic, DecodeOptions options) {
    const Bytes f(file);
    Header h;
    if (!ReadHeader(f, h)) return DecodeStatus::Malformed;
    if (options.mask && h.kind != kKindIndexed) return DecodeStatus::Malformed;
    Picture p;
    p.palette = pic.palette;
    bool ok = false;
    switch (h.kind) {
        case kKindIndexed:
            ok = DecodeIndexed(f, h, options, p);
            break;
        case kKindColour:
            ok = DecodeColour(f, h, p);
            break;
        case kKindRunLength:
            ok = DecodeRunLength(f, h, p);
            break;
        case kKindIndexedRunLength:
            ok = DecodeIndexedRunLength(f, h, p);
            break;
        case kKindAnimStacked:
        case kKindAnimCells:
        case kKindAnimRunLength:
            ok = DecodeAnimation(f, h, p);
            break;
        default:
            // Kept as read; it draws nothing.
            p.kind = h.kind;
            p.pixels.assign(file.begin(), file.end());
            ok = true;
            break;
    }
    if (!ok) return DecodeStatus::Malformed;
    // The same kind and size reuse the object's pixel memory.
    if (!p.IsAnimation() && p.kind == pic.kind && p.width == pic.width && p.height == pic.height &&
        p.pixels.size() == pic.pixels.size()) {
        std::copy(p.pixels.begin(), p.pixels.end(), pic.pixels.begin());
        p.pixels.swap(pic.pixels);
    }
    p.name = pic.name;
    pic = std::move(p);
    return DecodeStatus::Ok;
}

bool DecodeRunLengthPicture(std::span<const uint8_t> file, CBuffer& dst, const int* vectorFlag) {
    Picture p;
    const Bytes f(file);
    Header h;
    if (!ReadHeader(f, h) || (h.kind != kKindRunLength && h.kind != kKindIndexedRunLength) ||
        DecodePicture(file, p) != DecodeStatus::Ok)
        return false;
    if (dst.Empty() || dst.Width() != p.width || dst.Height() != p.height)
        if (!dst.Create(p.width, p.height, vectorFlag)) return false;
    const size_t n = static_cast<size_t>(p.width) * p.height;
    for (int y = 0; y < p.height; ++y) {
        uint8_t* d = dst.Row(y);
        for (int x = 0; x < p.width; ++x, d += 4) {
            const size_t i = static_cast<size_t>(y) * p.width + x;
            if (p.kind == kKindRunLength) {
                std::memcpy(d, p.pixels.data() + i * 4, 4);
            } else {
                const uint8_t* c = p.palette.data() + p.pixels[i] * 4;
                d[0] = c[0], d[1] = c[1], d[2] = c[2], d[3] = p.pixels[n + i];
            }
        }
    }
    return true;
}

RgbaImage ToImage(const Picture& pic) {
    RgbaImage im;
    auto px = [](const uint8_t* p, uint8_t alpha) -> uint32_t {
        return alpha == 0 ? 0u : p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t{alpha} << 24);
    };
    if (pic.kind == kKindAnimCells) {
        for (int k = 0; k < pic.frameCount; ++k) {
            im.width = std::max(im.width, pic.cells[k].width);
            im.height += pic.cells[k].height;
        }
        im.pixels.assign(static_cast<size_t>(im.width) * im.height, 0);
        int top = 0;
        for (int k = 0; k < pic.frameCount; ++k) {
            const CellPicture& c = pic.cells[k];
            for (int y = 0; y < c.height; ++y)
                for (int x = 0; x < c.width; ++x) {
                    const uint8_t* p = c.pixels.data() + (static_cast<size_t>(y) * c.width + x) * 4;
                    im.pixels[static_cast<size_t>(top + y) * im.width + x] = px(p, p[3]);
                }
            top += c.height;
        }
        return im;
    }
    const bool stacked = pic.kind == kKindAnimStacked || pic.kind == kKindAnimRunLength;
    if (!stacked && pic.kind != kKindColour && pic.kind != kKindRunLength && !pic.IsIndexed())
        return im;
    im.width = pic.width;
    im.height = pic.height * (stacked ? pic.frameCount : 1);
    const size_t n = static_cast<size_t>(im.width) * im.height;
    im.pixels.resize(n);
    for (size_t i = 0; i < n; ++i) {
        if (pic.IsIndexed()) {
            const uint8_t* c = pic.palette.data() + pic.pixels[i] * 4;
            im.pixels[i] = px(c, pic.kind == kKindIndexed ? 255 : pic.pixels[n + i]);
        } else {
            const uint8_t* p = pic.pixels.data() + i * 4;
            im.pixels[i] = px(p, pic.kind == kKindColour ? 255 : p[3]);
        }
    }
    return im;
}

void MonoRow(uint8_t* px, size_t count, int m) {
    if (m < 0) return;
    for (size_t i = 0; i < count; ++i, px += 4) {
        int b = px[0], g = px[1], r = px[2];
        const int y = (b * 151 + g * 77 + r * 28) >> 8;
        switch (m) {
            case 1:
                b = y - ((y * 56) >> 8), g = y - ((y * 8) >> 8), r = y + (((255 - y) * 48) >> 8);
                break;
            case 2:
                b -= (b * 51) >> 8, g -= (g * 51) >> 8;
                break;
            case 3:
                g -= g >> 2, b += (255 - b) >> 3, r -= r >> 2;
                break;
            case 4:
                b = 255 - b, g = 255 - g, r = 255 - r;
                break;
            case 5:
                g -= (g * 80) >> 8, r += ((255 - r) * 96) >> 8;
                break;
            case 6:
                b -= (b * 96) >> 8, g += ((255 - g) * 32) >> 8, r -= (r * 96) >> 8;
                break;
            case 7:
                b -= (b * 192) >> 8, g -= (g * 192) >> 8, r += ((255 - r) * 32) >> 8;
                break;
            default:
                b = g = r = y;
                break;  // 0, 8 and above: grey
        }
        px[0] = static_cast<uint8_t>(b), px[1] = static_cast<uint8_t>(g),
        px[2] = static_cast<uint8_t>(r);
    }
}

void ApplyMono(Picture& pic, int mode) {
    if (mode < 0 || pic.IsIndexed()) return;
    if (pic.kind == kKindAnimCells) {
        for (CellPicture& c : pic.cells) MonoRow(c.pixels.data(), c.pixels.size() / 4, mode);
    } else if (pic.kind == kKindColour || pic.kind == kKindRunLength || pic.IsAnimation()) {
        MonoRow(pic.pixels.data(), pic.pixels.size() / 4, mode);
    }
}

}  // namespace qor
