// The changed-rectangle collectors: CDrawRect accumulates, CUBitBlt presents its union once when
// the drawing routine that made it ends.
#pragma once

#include <cstdint>

#include "base/geometry.h"

namespace qor {

class CDrawRect {
  public:
    virtual ~CDrawRect() = default;
    virtual void Reset();
    // Adds a rectangle of the current screen (sx, sy) shown at window (wx, wy).
    virtual void Add(int wx, int wy, int sx, int sy, int width, int height);
    virtual void Take(Rect& source, Rect& window);

    bool Valid() const { return m_valid != 0; }
    const Rect& Source() const { return m_rect1; }
    const Rect& WindowRect() const { return m_rect2; }

  protected:
    Rect m_rect1;  // on the current screen
    Rect m_rect2;  // in the window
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
