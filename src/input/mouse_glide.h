// The cursor mover: a worker that glides the cursor towards a target point; the main thread warps
// the real cursor to the positions it computes.
#pragma once

#include <optional>

#include "base/geometry.h"
#include "platform/thread.h"

namespace qor {

// One tick of the glide on one axis: 46.6 % of the remaining distance, truncated, or a snap to the
// target when that is less than a pixel.
int GlideAxis(int current, int target);

// Where the 800x600 picture lies in the window's client area: the presenter's fit rectangle in
// the scaled full-screen method, else the picture itself.
struct PresenterArea {
    bool scaled = false;
    Rect fit{0, 0, 800, 600};
};

// Client coordinates to picture coordinates and back (integer division, as the presenter maps).
Point ToScene(Point client, const PresenterArea& area);
Point ToClient(Point scene, const PresenterArea& area);

class CMouse : public CThread {
  public:
    explicit CMouse(platform::IClock& clock) : CThread(clock) {}
    ~CMouse() override { Stop(); }

    // `cursorNow` is the system cursor in client coordinates, `active` whether the program has
    // the active window.
    void SetTarget(Point scenePoint, Point cursorNow, bool active, const PresenterArea& area);
    void SetEnabled(bool enabled);
    bool Enabled();
    bool Moving();
    // The position the worker last moved the cursor to, once; the main thread warps there.
    std::optional<Point> TakeWarp();
    // One glide tick (the worker calls it every 33 ms; tests call it directly).
    void Tick();

    int Run() override;

  private:
    bool m_moving = false;
    Point m_target, m_current;
    bool m_enabled = false;
    std::optional<Point> m_warp;
};

}  // namespace qor
