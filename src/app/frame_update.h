// One update of the whole game, in its fixed order, and the pacing of a frame-loop pass.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/clock.h"
#include "script/frame_control.h"

namespace qor {

// The per-frame work of the subsystems, in the order the update calls it.
struct FrameParts {
    std::function<void()> inputDispatch;            // player actions; the loop calls it before the update
    std::function<void()> refreshCursor;            // cursor point from the key manager
    std::function<uint32_t()> takeWheel;            // the pending wheel word, cleared
    std::function<void(uint32_t)> wheelAction;      // player action for the wheel
    std::function<void()> hover;                    // hover processing
    std::function<bool()> closing;                  // the application is closing or destroyed
    std::function<void()> renderScene;              // scene update and presenting
    std::function<void()> advanceTyping;            // text typing
    std::function<void()> presentScaled;            // present in the scaled full-screen method
};

inline constexpr uint32_t kSceneRenderInterval = 33;

void RunFrameUpdate(FrameControl& fc, const FrameParts& parts, platform::IClock& clock);

// The pacing sleep of a pass: 30 ms in the background, 1 ms while passes are quick, a yield once
// 34 ms or more have passed since the last pass.
uint32_t PassSleepMs(bool programActive, uint32_t now, uint32_t lastFrameTime);

}  // namespace qor
