// Writing pictures as standard 24-bit BMP files.
#include "graphics/bmp_writer.h"

#include "base/byte_writer.h"

namespace qor {

// Appends a 54-byte header and then the pixel rows, last row first, through one ByteWriter, so the
// order of the calls is the file layout; a nonpositive size or too few pixels gives an empty
// vector.
std::vector<uint8_t> EncodeBmp24(const RgbaImage& image) {
    const int w = image.width, h = image.height;
    if (w <= 0 || h <= 0 || image.pixels.size() < size_t(w) * h) return {};
    // Rounds up to a multiple of 4: width 5 gives 15 + 3 = 18, masked to 16, so one zero byte ends
    // each row.
    const uint32_t rowBytes = (uint32_t(w) * 3 + 3) & ~3u;
    const uint32_t imageBytes = rowBytes * uint32_t(h);
    std::vector<uint8_t> out;
    out.reserve(54 + imageBytes);
    ByteWriter b(out);
    b.Text("BM");
    b.U32(54 + imageBytes);
    b.U32(0);
    b.U32(54);
    b.U32(40);
    b.I32(w);
    b.I32(h);  // positive: bottom row first
    b.U16(1);
    b.U16(24);
    b.U32(0);
    b.U32(imageBytes);
    b.U32(2835);  // 72 dpi
    b.U32(2835);
    b.U32(0);
    b.U32(0);
    for (int y = h - 1; y >= 0; --y) {
        for (int x = 0; x < w; ++x) {
            const uint32_t c = image.At(x, y);
            b.U8(static_cast<uint8_t>(c));
            b.U8(static_cast<uint8_t>(c >> 8));
            b.U8(static_cast<uint8_t>(c >> 16));
        }
        b.Zeros(rowBytes - uint32_t(w) * 3);
    }
    return out;
}

}  // namespace qor
