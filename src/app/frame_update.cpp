// The frame update order and the pass pacing.
#include "app/frame_update.h"

namespace qor {

// Takes cursor, wheel and hover input on each call, but runs the scenario step, scene and final
// present on every second call, or on consecutive calls while text is typing.
void RunFrameUpdate(FrameControl& fc, IFrameParts& parts, platform::IClock& clock) {
    fc.stepRunning = 1;
    parts.RefreshCursor();
    if (const uint32_t wheel = parts.TakeWheel()) parts.WheelAction(wheel);
    parts.Hover();
    fc.stepRunning = 0;

    if (fc.stepFlag == 0) {
        fc.stepFlag = 1;
        return;
    }
    fc.stepFlag = 0;
    fc.frameStatements = 0;
    do {
        fc.stepRepeatRequest = 0;
        fc.stepRunning = 1;
        parts.FrameStep();
        fc.stepRunning = 0;
        // A stop request or a closing program cancels a repeat the step asked for, so the loop
        // ends here.
        if (fc.stepStopRequest || parts.Closing()) {
            fc.stepStopRequest = 0;
            fc.stepRepeatRequest = 0;
        }
    } while (fc.stepRepeatRequest);

    const uint32_t now = clock.NowMs();
    if (now - fc.lastSceneRender >= kSceneRenderInterval) {
        fc.lastSceneRender = now;
        parts.RenderScene();
    }
    if (fc.statementKind == kStatementText && fc.waitState != kWaitLineClick &&
        fc.waitState != kWaitPageClick && fc.waitState != kWaitBacklog) {
        // Left at 1, the flag makes the next call a full one instead of a skipped one.
        fc.stepFlag = 1;
        parts.AdvanceTyping();
    }
    parts.PresentScaled();
}

uint32_t PassSleepMs(bool programActive, uint32_t now, uint32_t lastFrameTime) {
    if (!programActive) return 30;
    return now - lastFrameTime <= 33 ? 1 : 0;
}

}  // namespace qor
