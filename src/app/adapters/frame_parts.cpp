// The frame update's parts over the engine.
#include "app/adapters/frame_parts.h"

#include "app/engine.h"
#include "app/qor_base.h"

namespace qor::adapters {

void FrameParts::RefreshCursor() {
    m_e.keys.RefreshCursorPoint();
}

uint32_t FrameParts::TakeWheel() {
    const uint32_t w = m_e.keys.WheelWord();
    m_e.keys.ClearWheel();
    return w;
}

void FrameParts::WheelAction(uint32_t word) {
    m_e.actions.WheelAction(word);
}
void FrameParts::Hover() {
    m_e.actions.Hover();
}
bool FrameParts::Closing() {
    return m_e.core.Closing();
}
void FrameParts::FrameStep() {
    m_e.script.RunFrameStep();
    m_e.ReportIfNothingToPlay();
}
void FrameParts::RenderScene() {
    m_e.scene.Update();
}
void FrameParts::AdvanceTyping() {
    m_e.text.TypeText();
}

// The scaled full-screen method presents from the display modes' presenter; the window presents
// its changed rectangles as they are drawn.
void FrameParts::PresentScaled() {}

}  // namespace qor::adapters
