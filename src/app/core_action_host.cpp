// The engine core's side of the player actions.
#include "app/core_action_host.h"

#include "app/qor_base.h"
#include "platform/text_codec.h"

namespace qor {

uint32_t CoreActionHost::WaitState() { return m_core.Frame().waitState; }
void CoreActionHost::SetWaitState(uint32_t state) { m_core.Frame().waitState = state; }
int CoreActionHost::TextAdvanceMode() { return m_core.Frame().textAdvanceMode; }
void CoreActionHost::SetTextAdvanceMode(int mode) { m_core.Frame().textAdvanceMode = mode; }

int CoreActionHost::FrameLoopPass() { return m_core.FrameLoopPass(); }
void CoreActionHost::FrameUpdate() { m_core.FrameUpdate(); }

void CoreActionHost::PumpWait(int times) {
    platform::IClock& clock = m_platform.clock();
    for (int i = 0; i < times; ++i) {
        const uint32_t start = clock.NowMs();
        do {
            if (!m_core.FrameLoopPass()) return;
        } while (clock.NowMs() - start < 15);
    }
}

void CoreActionHost::PostWheel(uint32_t word) {
    m_platform.queue().Post({platform::Msg::MouseWheel, word});
}

void CoreActionHost::PostCommand(int id) {
    m_platform.queue().Post({platform::Msg::Command, static_cast<uintptr_t>(id)});
}

void CoreActionHost::DebugMessage(std::string_view sjisText) {
    m_platform.boxes().Show(Sjis("デバッグ"), sjisText, platform::BoxButtons::Ok,
                            platform::BoxIcon::None);
}

void CoreActionHost::WarpCursor(Point scene) {
    m_platform.video().WarpCursor(scene.x, scene.y);
    m_platform.input().cursorX = scene.x;
    m_platform.input().cursorY = scene.y;
    m_keys.RefreshCursorPoint();
}

void CoreActionHost::GlideCursor(Point scene) {
    const auto& in = m_platform.input();
    m_keys.Mouse().SetTarget(scene, {in.cursorX, in.cursorY}, m_platform.video().IsActive(), {});
}

void CoreActionHost::ShowWholeScreen() { m_core.ShowWholeScreen(); }

}  // namespace qor
