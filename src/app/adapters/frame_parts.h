// The frame update's parts over the engine: the cursor, the wheel and hover of the player actions,
// the scenario's frame step, the scene update, the typing and the scaled present.
#pragma once

#include "app/frame_update.h"

namespace qor {
class Engine;
}

namespace qor::adapters {

class FrameParts final : public IFrameParts {
  public:
    explicit FrameParts(Engine& engine) : m_e(engine) {}

    void RefreshCursor() override;
    uint32_t TakeWheel() override;
    void WheelAction(uint32_t word) override;
    void Hover() override;
    bool Closing() override;
    void FrameStep() override;
    void RenderScene() override;
    void AdvanceTyping() override;
    void PresentScaled() override;

  private:
    Engine& m_e;
};

}  // namespace qor::adapters
