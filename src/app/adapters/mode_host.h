// The program modes' host over the engine: the frame loop's pump, the sound's frame step, the
// cursor and where the picture lies in the window.
#pragma once

#include "modes/mode_host.h"

namespace qor {
class Engine;
}

namespace qor::adapters {

class ModeHost final : public IModeHost {
  public:
    explicit ModeHost(Engine& engine) : m_e(engine) {}

    bool Pump() override;
    void SoundFrameStep() override;
    Point CursorScene() override;
    void WarpCursor(Point scene) override;
    Rect PictureAreaInWindow(Rect picture) override;

  private:
    Engine& m_e;
};

}  // namespace qor::adapters
