// Accumulating changed rectangles and presenting their union.
#include "graphics/draw_rect.h"

#include "graphics/virtual_screen.h"

namespace qor {

// Grows two bounding rectangles in step, one on the source screen and one in the window, until
// they are taken or, for CUBitBlt, presented on destruction.
void CDrawRect::Reset() {
    m_rect1 = m_rect2 = Rect{};
    m_valid = 0;
}

void CDrawRect::Add(int wx, int wy, int sx, int sy, int width, int height) {
    const Rect src{sx, sy, width, height};
    const Rect win{wx, wy, width, height};
    if (!m_valid) {
        m_rect1 = src;
        m_rect2 = win;
        m_valid = 1;
        return;
    }
    m_rect1 = m_rect1.Union(src);
    m_rect2 = m_rect2.Union(win);
}

void CDrawRect::Take(Rect& source, Rect& window) {
    source = m_rect1;
    window = m_rect2;
    Reset();
}

CUBitBlt::~CUBitBlt() {
    if (!m_valid) return;
    // One size serves both rectangles, so every Add should use the same offset between screen and
    // window. After Take or Reset nothing is presented.
    m_screens.PresentRect(m_rect1.x, m_rect1.y, m_rect2.x, m_rect2.y, m_rect2.width,
                          m_rect2.height);
    Reset();
}

}  // namespace qor
