// Accumulating changed rectangles and presenting their union.
#include "graphics/draw_rect.h"

#include <algorithm>

#include "graphics/virtual_screen.h"

namespace qor {

namespace {
void Union(DrawRectBox& a, const DrawRectBox& b) {
    a.left = std::min(a.left, b.left);
    a.top = std::min(a.top, b.top);
    a.right = std::max(a.right, b.right);
    a.bottom = std::max(a.bottom, b.bottom);
}
}  // namespace

void CDrawRect::Reset() {
    m_rect1 = m_rect2 = DrawRectBox{};
    m_valid = 0;
}

void CDrawRect::Add(int wx, int wy, int sx, int sy, int width, int height) {
    const DrawRectBox src{sx, sy, sx + width, sy + height};
    const DrawRectBox win{wx, wy, wx + width, wy + height};
    if (!m_valid) {
        m_rect1 = src;
        m_rect2 = win;
        m_valid = 1;
        return;
    }
    Union(m_rect1, src);
    Union(m_rect2, win);
}

void CDrawRect::Take(DrawRectBox& source, DrawRectBox& window) {
    source = m_rect1;
    window = m_rect2;
    Reset();
}

CUBitBlt::~CUBitBlt() {
    if (!m_valid) return;
    m_screens.PresentRect(m_rect1.left, m_rect1.top, m_rect2.left, m_rect2.top, m_rect2.Width(),
                          m_rect2.Height());
    Reset();
}

}  // namespace qor
