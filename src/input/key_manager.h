// The key manager: logical keys from the keyboard and mouse state, the cursor point, the wheel
// word, and the cursor mover.
#pragma once

#include <cstdint>

#include "input/mouse_glide.h"
#include "input/win_hook.h"
#include "platform/platform.h"

namespace qor {

class CKeyManager : public IWinHook {
  public:
    explicit CKeyManager(platform::Platform& platform)
        : m_platform(platform), m_mouse(platform.clock()) {}
    ~CKeyManager() override;

    // Starts the cursor mover; 1 on success.
    int Init();
    void Release();

    // 1 when the logical key is down; the cursor point is copied to `point` when given.
    int IsPressed(uint32_t key, Point* point = nullptr);
    // Physical scan codes behind a logical key (at most two); empty for mouse-only or unknown keys.
    static int ScanCodesFor(uint32_t key, int codes[2]);

    void SetBounds(int width, int height) {
        m_boundsW = width;
        m_boundsH = height;
    }
    // Where the picture's area starts in the window's client area: below the menu bar of the
    // windowed mode. The cursor point and the bounds are counted from there.
    void SetPictureTop(int y) { m_pictureTop = y; }
    int PictureTop() const { return m_pictureTop; }
    // The cursor point from the system cursor, unless decide or cancel is held.
    void RefreshCursorPoint();
    // Moves the system cursor to a point of the picture's area.
    void WarpTo(Point p);
    Point CursorPoint() const { return m_point; }
    bool DecideHeld() const { return m_decideHeld; }
    bool CancelHeld() const { return m_cancelHeld; }
    uint32_t WheelWord() const { return m_wheel; }
    void ClearWheel() { m_wheel = 0; }

    CMouse& Mouse() { return m_mouse; }
    // Moves the system cursor where the mover's last tick put it (main thread, once a pass).
    void ApplyGlide();

    intptr_t HandleMessage(const platform::Message& m) override;

  private:
    bool ButtonDown(int button) const;

    platform::Platform& m_platform;
    CMouse m_mouse;
    Point m_point;
    bool m_decideHeld = false, m_cancelHeld = false;
    int m_boundsW = 800, m_boundsH = 600;
    int m_pictureTop = 0;
    uint32_t m_wheel = 0;
};

}  // namespace qor
