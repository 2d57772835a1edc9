// The control values the frame loop and the scenario share: what the frame update calls to advance
// the scenario, whether it runs this frame, and what the scenario waits for.
#pragma once

#include <cstdint>
#include <functional>

namespace qor {

// Statement kind of a text line being shown.
inline constexpr int kStatementText = 75;
// Wait states the frame update looks at.
inline constexpr uint32_t kWaitLineClick = 8, kWaitPageClick = 16, kWaitBacklog = 0x80000000u;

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
