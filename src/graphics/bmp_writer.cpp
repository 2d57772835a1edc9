// Writing pictures as standard 24-bit BMP files.
#include "graphics/bmp_writer.h"

namespace qor {

namespace {

void Put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

}  // namespace

std::vector<uint8_t> EncodeBmp24(const Picture& pic) {
    int w = pic.width, h = pic.height;
    // The colour of pixel i, B, G, R in the low three bytes.
    const uint32_t* pixels = nullptr;
    const uint8_t* index = nullptr;
    switch (pic.kind) {
        case kKindRgb:
        case kKindAlpha: pixels = pic.pixels.data(); break;
        case kKindAnimation:
        case kKindAnimationRle:
            h = pic.height * pic.frameCount;
            pixels = pic.pixels.data();
            break;
        case kKindCells:
            if (pic.cells.empty()) return {};
            w = pic.cells[0].width;
            h = pic.cells[0].height;
            if (pic.cells[0].pixels.size() != size_t(w) * h) return {};
            pixels = pic.cells[0].pixels.data();
            break;
        case kKindPalette:
        case kKindPaletteAlpha:
            if (pic.palette.size() < 1024) return {};
            index = pic.index.data();
            if (pic.index.size() < size_t(w) * h) return {};
            break;
        default: return {};
    }
    if (w <= 0 || h <= 0) return {};
    if (pixels && pic.kind != kKindCells && pic.pixels.size() < size_t(w) * h) return {};

    const uint32_t rowBytes = (uint32_t(w) * 3 + 3) & ~3u;
    const uint32_t imageBytes = rowBytes * uint32_t(h);
    std::vector<uint8_t> out;
    out.reserve(54 + imageBytes);
    out.push_back('B');
    out.push_back('M');
    Put32(out, 54 + imageBytes);
    Put32(out, 0);
    Put32(out, 54);
    Put32(out, 40);
    Put32(out, uint32_t(w));
    Put32(out, uint32_t(h));  // positive: bottom row first
    Put16(out, 1);
    Put16(out, 24);
    Put32(out, 0);
    Put32(out, imageBytes);
    Put32(out, 2835);  // 72 dpi
    Put32(out, 2835);
    Put32(out, 0);
    Put32(out, 0);
    for (int y = h - 1; y >= 0; --y) {
        const size_t row = size_t(y) * w;
        for (int x = 0; x < w; ++x) {
            uint32_t c;
            if (pixels) {
                c = pixels[row + x];
            } else {
                const uint8_t* p = &pic.palette[size_t(index[row + x]) * 4];
                c = p[0] | (p[1] << 8) | (p[2] << 16);
            }
            out.push_back(uint8_t(c));
            out.push_back(uint8_t(c >> 8));
            out.push_back(uint8_t(c >> 16));
        }
        for (uint32_t pad = uint32_t(w) * 3; pad < rowBytes; ++pad) out.push_back(0);
    }
    return out;
}

}  // namespace qor
