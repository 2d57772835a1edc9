// Allocation and views of CBuffer images.
#include "graphics/buffer.h"

#include <cstring>
#include <new>

namespace qor {

namespace {
// Describes images over memory that is either allocated and owned here or merely pointed to by a
// view. A view frees nothing, so the pixels must outlive it. Write limits sit in a separate
// scissor rectangle, cut to the image size when read.
constexpr size_t kAlign = 32;
}

bool CBuffer::Create(int width, int height, const int* vectorFlag) {
    Release();
    // Widened to 64 bits before multiplying, so huge sizes are refused instead of wrapping; the
    // limit also keeps the int byte sizes below in range.
    if (width <= 0 || height <= 0 || static_cast<int64_t>(width) * height > kMaxPicturePixels)
        return false;
    const size_t bytes = (static_cast<size_t>(width) * height + 4) * 4;
    std::unique_ptr<uint8_t[]> raw(new (std::nothrow) uint8_t[bytes + kAlign]);
    if (!raw) return false;
    const uintptr_t p = reinterpret_cast<uintptr_t>(raw.get());
    // An address 8 past a multiple of 32 skips 24 bytes; the outer remainder turns a skip of 32
    // into 0 when already aligned.
    m_pBits = raw.get() + ((kAlign - p % kAlign) % kAlign);
    std::memset(m_pBits, 0, bytes);
    m_pRaw = std::move(raw);
    m_bmi.width = width;
    m_bmi.height = -height;
    m_bmi.imageSize = width * height * 4;
    m_nPitch = width * 4;
    m_pMMX = vectorFlag;
    return true;
}

CBuffer CBuffer::View(uint8_t* pixels, int width, int height, int pitch, const int* vectorFlag) {
    CBuffer b;
    b.m_pBits = pixels;
    b.m_bmi.width = width;
    b.m_bmi.height = -height;
    b.m_bmi.imageSize = width * height * 4;
    b.m_nPitch = pitch;
    b.m_pMMX = vectorFlag;
    return b;
}

CBuffer CBuffer::Scissored(const CBuffer& image, Rect part) {
    CBuffer b = View(image.m_pBits, image.Width(), image.Height(), image.m_nPitch, image.m_pMMX);
    // Starting from the source's own write box, a nested scissor can only shrink.
    b.m_scissor = part.Intersect(image.WriteBox());
    return b;
}

Rect CBuffer::WriteBox() const {
    return m_scissor.Intersect({0, 0, Width(), Height()});
}

void CBuffer::Release() {
    m_pRaw.reset();
    m_pBits = nullptr;
    m_bmi = BitmapInfo{};
    m_nPitch = 0;
    m_scissor = {0, 0, INT_MAX, INT_MAX};
}

}  // namespace qor
