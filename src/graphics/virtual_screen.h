// The four 800x600 VirtualScreens, the current-screen reference, screen copies, and presenting
// rectangles of the current screen to the window in each display method.
#pragma once

#include <cstdint>

#include "graphics/buffer.h"
#include "graphics/draw_rect.h"
#include "platform/critical_section.h"
#include "platform/platform.h"

namespace qor {

inline constexpr int kVsWidth = 800, kVsHeight = 600;

enum class DisplayMethod { Windowed, FullScreenApi, FullScreenScaled };

// The scaled method's picture on a display of w x h: 4:3, as large as fits, centred.
Rect ScaledFitRect(int displayWidth, int displayHeight);

// Fills all pixels with 0.
void Clear(const CBuffer& screen);
// Copies the inclusive rectangle (x1, y1)-(x2, y2) of src to (x, y) of dst, clipped to both.
void CopyRect(const CBuffer& src, const CBuffer& dst, int x1, int y1, int x2, int y2, int x, int y);

class VirtualScreens {
  public:
    VirtualScreens(platform::Platform& platform, const int* vectorFlag)
        : m_platform(platform), m_pMMX(vectorFlag) {}
    VirtualScreens(const VirtualScreens&) = delete;
    VirtualScreens& operator=(const VirtualScreens&) = delete;

    // Creates the screens in the order overlay, scene, base, front, clears the front screen and
    // makes it current. A screen that cannot be made is reported and left empty; false then.
    bool Create();
    // The scenario starts afresh: all four black, the front screen current.
    void ClearAll();

    // The one call the engine shows a changed rectangle with: source (sx, sy) of the current
    // screen to window (wx, wy).
    void PresentRect(int sx, int sy, int wx, int wy, int w, int h);
    // Copies the inclusive rectangle (x1, y1)-(x2, y2) of the current screen to (wx, wy) of the
    // window, under the screen lock; whatever lies outside the 800x600 picture is cut off.
    void ShowRect(int x1, int y1, int x2, int y2, int wx, int wy);
    // Once per frame: in the scaled method, shows what was collected and draws the frame.
    void PresentFrame();
    // The same with another 800x600-or-smaller picture in place of the current screen (movies).
    void PresentFrame(const CBuffer& picture, Rect rect);

    CBuffer overlay, scene, base, front;
    CBuffer* current = &front;

    // Set by the shell when the display method changes; menuHeight is the height of a menu bar
    // shown over the top of the display in the API full-screen method (0 when none).
    DisplayMethod method = DisplayMethod::Windowed;
    int menuHeight = 0;
    // The scaled method's dirty-rectangle collector.
    CDrawRect collector;
    CCriticalSection screenLock;

    platform::Platform& Platform() { return m_platform; }
    const int* VectorFlag() const { return m_pMMX; }

  private:
    void ShowPicture(const CBuffer& picture, int x1, int y1, int x2, int y2, int wx, int wy);

    platform::Platform& m_platform;
    const int* m_pMMX;
};

}  // namespace qor
