// The changed-rectangle collectors: CDrawRect accumulates, CUBitBlt presents its union once when
// the drawing routine that made it ends.
#pragma once

#include <cstdint>

namespace qor {

struct DrawRectBox {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};

class CDrawRect {
  public:
    virtual ~CDrawRect() = default;
    virtual void Reset();
    // Adds a rectangle of the current screen (sx, sy) shown at window (wx, wy).
    virtual void Add(int wx, int wy, int sx, int sy, int width, int height);
    virtual void Take(DrawRectBox& source, DrawRectBox& window);

    bool Valid() const { return m_valid != 0; }
    const DrawRectBox& Source() const { return m_rect1; }
    const DrawRectBox& WindowRect() const { return m_rect2; }

  protected:
    DrawRectBox m_rect1;  // on the current screen
    DrawRectBox m_rect2;  // in the window
    int32_t m_valid = 0;
};

class VirtualScreens;

class CUBitBlt : public CDrawRect {
  public:
    explicit CUBitBlt(VirtualScreens& screens) : m_screens(screens) {}
    ~CUBitBlt() override;
    CUBitBlt(const CUBitBlt&) = delete;
    CUBitBlt& operator=(const CUBitBlt&) = delete;

  private:
    VirtualScreens& m_screens;
};

}  // namespace qor
