// The frame update order and the pass pacing.
#include "app/frame_update.h"

namespace qor {

void RunFrameUpdate(FrameControl& fc, const FrameParts& parts, platform::IClock& clock) {
    fc.stepRunning = 1;
    if (parts.refreshCursor) parts.refreshCursor();
    if (parts.takeWheel && parts.wheelAction) {
        if (uint32_t wheel = parts.takeWheel()) parts.wheelAction(wheel);
    }
    if (parts.hover) parts.hover();
    fc.stepRunning = 0;

    if (fc.stepFlag == 0) {
        fc.stepFlag = 1;
        return;
    }
    fc.stepFlag = 0;
    do {
        fc.stepRepeatRequest = 0;
        fc.stepRunning = 1;
        if (fc.frameStep) fc.frameStep();
        fc.stepRunning = 0;
        if (fc.stepStopRequest || (parts.closing && parts.closing())) {
            fc.stepStopRequest = 0;
            fc.stepRepeatRequest = 0;
        }
    } while (fc.stepRepeatRequest);

    const uint32_t now = clock.NowMs();
    if (now - fc.lastSceneRender >= kSceneRenderInterval) {
        fc.lastSceneRender = now;
        if (parts.renderScene) parts.renderScene();
    }
    if (fc.statementKind == kStatementText && fc.waitState != kWaitLineClick &&
        fc.waitState != kWaitPageClick && fc.waitState != kWaitBacklog) {
        fc.stepFlag = 1;
        if (parts.advanceTyping) parts.advanceTyping();
    }
    if (parts.presentScaled) parts.presentScaled();
}

uint32_t PassSleepMs(bool programActive, uint32_t now, uint32_t lastFrameTime) {
    if (!programActive) return 30;
    return now - lastFrameTime <= 33 ? 1 : 0;
}

}  // namespace qor
