// One update of the whole game, in its fixed order, and the pacing of a frame-loop pass.
#pragma once

#include <cstdint>

#include "platform/clock.h"
#include "script/frame_control.h"

namespace qor {

// The per-frame work of the subsystems, in the order the update calls it.
class IFrameParts {
  public:
    virtual ~IFrameParts() = default;
    virtual void RefreshCursor() = 0;             // the cursor point from the key manager
    virtual uint32_t TakeWheel() = 0;             // the pending wheel word, cleared
    virtual void WheelAction(uint32_t word) = 0;  // the player action for the wheel
    virtual void Hover() = 0;                     // hover processing
    virtual bool Closing() = 0;                   // the application is closing or destroyed
    virtual void FrameStep() = 0;                 // the scenario's frame step
    virtual void RenderScene() = 0;               // scene update and presenting
    virtual void AdvanceTyping() = 0;             // text typing
    virtual void PresentScaled() = 0;             // present in the scaled full-screen method
};

inline constexpr uint32_t kSceneRenderInterval = 33;

void RunFrameUpdate(FrameControl& fc, IFrameParts& parts, platform::IClock& clock);

// The pacing sleep of a pass: 30 ms in the background, 1 ms while passes are quick, a yield once
// 34 ms or more have passed since the last pass.
uint32_t PassSleepMs(bool programActive, uint32_t now, uint32_t lastFrameTime);

}  // namespace qor
