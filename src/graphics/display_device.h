// The display device: the list of display modes the player may switch to, changing the desktop
// resolution, the movie surface that the movie worker fills under the device lock, and the scaled
// full-screen presenter.
#pragma once

#include <cstdint>
#include <vector>

#include "graphics/buffer.h"
#include "graphics/virtual_screen.h"
#include "platform/critical_section.h"
#include "platform/platform.h"

namespace qor {

class CDisplayDevice {
  public:
    CDisplayDevice(platform::Platform& platform, VirtualScreens* screens)
        : m_platform(platform), m_screens(screens) {}

    // Takes the desktop snapshot and builds the mode list: the desktop's depth, landscape, at
    // least 800x600, one entry per size, accepted by a test change; sorted by height, then width.
    bool Init();
    void Release();
    void SetScreens(VirtualScreens* screens) { m_screens = screens; }

    int ModeCount();
    // False when the index is outside the list.
    bool GetMode(int index, int& width, int& height);
    int FindMode(int width, int height);

    // 0 on success, -1 on failure; width or height 0 restores the desktop; apply other than 1
    // changes nothing and fails.
    int SetDisplayResolution(int width, int height, int apply);

    // The movie surface: B, G, R, X, zeroed when made. The movie worker writes its pixels while
    // holding Lock().
    bool CreateMovieSurface(int width, int height);
    const CBuffer& MovieSurface() const { return m_movie; }
    ICriticalSection& Lock() { return m_lock; }
    // Shows the surface at (x, y) of the window; with menuFlag 1 moved up by a menu bar's height.
    void DrawMovieSurface(int x, int y, int width, int height, int menuFlag, int menuBarHeight);
    // Copies the surface into a bottom-up picture of rowLength x height pixels at (x, y); falls
    // back to DrawMovieSurface when it would not fit inside 800x600 there.
    void CopyMovieSurface(uint32_t* dest, int rowLength, int height, int x, int y);

  private:
    struct Desktop {
        int width = 0, height = 0, bitsPerPixel = 0;
        bool saved = false;
    };

    platform::Platform& m_platform;
    VirtualScreens* m_screens;
    CCriticalSection m_lock;
    Desktop m_desktop;
    std::vector<platform::DisplayModeInfo> m_modes;
    CBuffer m_movie;
};

// The scaled full-screen presenter: the 4:3 back buffer for a display, presented centred.
class CD3DPresenter {
  public:
    explicit CD3DPresenter(platform::Platform& platform) : m_platform(platform) {}
    ~CD3DPresenter() { Release(); }
    bool Init(int displayWidth, int displayHeight);
    void Release();
    bool Ready() const { return m_ready; }
    Rect Presented() const { return m_rect; }

  private:
    platform::Platform& m_platform;
    Rect m_rect;
    bool m_ready = false;
};

}  // namespace qor
