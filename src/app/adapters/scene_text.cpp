// The scene's text side over the message text.
#include "app/adapters/scene_text.h"

#include "app/engine.h"

namespace qor::adapters {

void SceneText::DrawButtonLabel(const CBuffer& target, int x, int y, std::string_view sjis) {
    const TextState& s = m_e.text.State();
    if (const int offset = int(s.shadowWord >> 24))
        m_e.font.DrawString(x + offset, y + offset, sjis, s.shadowWord & 0xFFFFFF, target);
    m_e.font.DrawString(x, y, sjis, s.textColour, target);
}

int SceneText::FontHeight() {
    return m_e.text.State().fontSize;
}

void SceneText::RedrawWindowText() {
    m_e.text.RedrawPage(false);
    // A choice block waiting for its answer belongs to what the window shows.
    if (m_e.textHost.ChoiceShown()) m_e.text.DrawChoices(m_e.script.Choices());
}

void SceneText::RedrawPlayerScreen() {
    // A new page replaces the old one whole: the page text goes over a fresh backlog screen.
    m_e.scene.DrawBacklogScreen();
    const PlayerActionState& a = m_e.actionState;
    if (a.backlogPos >= 0) m_e.text.DrawBacklogPage(size_t(a.backlogPos), a.lastHovered);
}

bool SceneText::NameShown() {
    return m_e.text.State().nameShown;
}

void SceneText::WindowCleared(int index) {
    m_e.text.ForgetPage(index);
}

}  // namespace qor::adapters
