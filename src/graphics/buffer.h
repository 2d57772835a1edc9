// CBuffer: the engine's 32-bit pixel image, owning aligned heap memory or viewing pixels it does
// not own.
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "base/geometry.h"

namespace qor {

// The bitmap description every image carries: top-down, so the height is stored negative.
struct BitmapInfo {
    int32_t size = 40;
    int32_t width = 0;
    int32_t height = 0;  // negative: row 0 is the top row
    int16_t planes = 1;
    int16_t bitCount = 32;
    int32_t compression = 0;
    int32_t imageSize = 0;
};

class CBuffer {
  public:
    CBuffer() = default;
    CBuffer(CBuffer&&) noexcept = default;
    CBuffer& operator=(CBuffer&&) noexcept = default;
    CBuffer(const CBuffer&) = delete;
    CBuffer& operator=(const CBuffer&) = delete;

    // Heap form: (width x height + 4) x 4 zeroed bytes, the pixels 8-aligned (32 for the vector
    // kernels, which is also a multiple of 8). False, leaving the buffer empty, when the size is
    // not positive or too large.
    bool Create(int width, int height, const int* vectorFlag);
    // View form: describes pixels owned elsewhere (a screen, a movie frame).
    static CBuffer View(uint8_t* pixels, int width, int height, int pitch, const int* vectorFlag);
    // A view of the whole image whose writes the drawing primitives keep inside `part`.
    // Positions, clipping and the choice of arithmetic form stay those of the whole image, so a
    // part drawn again this way gets the same bytes as drawing everything.
    static CBuffer Scissored(const CBuffer& image, Rect part);
    void Release();

    bool Empty() const { return m_pBits == nullptr; }
    uint8_t* Bits() const { return m_pBits; }
    uint8_t* Row(int y) const { return m_pBits + static_cast<ptrdiff_t>(y) * m_nPitch; }
    uint32_t* Pixel(int x, int y) const { return reinterpret_cast<uint32_t*>(Row(y)) + x; }
    int Width() const { return m_bmi.width; }
    int Height() const { return m_bmi.height < 0 ? -m_bmi.height : m_bmi.height; }
    int Pitch() const { return m_nPitch; }
    int BytesPerPixel() const { return m_nBytesPerPixel; }
    const BitmapInfo& Info() const { return m_bmi; }
    // The engine's vector-path flag as this image carries it (0 when none was given).
    bool VectorPath() const { return m_pMMX && *m_pMMX; }
    const int* VectorFlag() const { return m_pMMX; }
    // Where drawing may write: the scissor rectangle within the image, else the whole image.
    Rect WriteBox() const;

  private:
    uint8_t* m_pBits = nullptr;
    std::unique_ptr<uint8_t[]> m_pRaw;
    int m_nBitCount = 32;
    BitmapInfo m_bmi;
    int m_nPitch = 0;
    int16_t m_nBytesPerPixel = 4;
    const int* m_pMMX = nullptr;
    Rect m_scissor{0, 0, INT_MAX, INT_MAX};
};

// Largest pixel count an image may have (64 MiB of 32-bit pixels); larger sizes are refused.
inline constexpr int64_t kMaxPicturePixels = 16 * 1024 * 1024;

}  // namespace qor
