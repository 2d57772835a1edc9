// The control values the frame loop and the scenario share: what the frame update calls to advance
// the scenario, whether it runs this frame, and what the scenario waits for.
#pragma once

#include <cstdint>
#include <functional>

namespace qor {

// Statement kind of a text line being shown.
inline constexpr int kStatementText = 75;
// Wait states: what the scenario waits for (0: the interpreter may run).
inline constexpr uint32_t kWaitEffect = 1, kWaitTimed = 2, kWaitClick = 4, kWaitLineClick = 8,
                          kWaitPageClick = 16, kWaitChoice = 32, kWaitButton = 64,
                          kWaitTyping = 128, kWaitTitle = 0x1000, kWaitSoundFade = 0x2000,
                          kWaitBacklog = 0x80000000u;
// Text advance modes.
inline constexpr int kAdvanceOff = 0, kAdvanceNormal = 1, kAdvanceFinishPage = 2,
                     kAdvanceSkipCtrl = 4, kAdvanceSkipToChoice = 8;

struct FrameControl {
    std::function<void()> frameStep;  // the scenario start step, then the interpreter step
    int stepFlag = 0;          // 0: this frame runs no step, render or present
    int stepRepeatRequest = 0; // set by a step that wants another step in the same frame
    int stepStopRequest = 0;   // set by window commands and a return to the title
    int stepRunning = 0;       // the step-running marker
    uint32_t waitState = 0;
    int statementKind = 0;
    uint32_t lastSceneRender = 0;
    // 1 normal, 2 finish the page, 4 skip while Ctrl is held, 8 skip to the next choice, 0 off.
    int textAdvanceMode = 1;
};

}  // namespace qor
