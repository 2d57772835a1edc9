// The script engine's text statements over the message text.
#include "app/adapters/script_text.h"

#include "app/engine.h"

namespace qor::adapters {

void ScriptText::TextStatement(std::string_view line) {
    m_e.text.TextStatement(line);
}
void ScriptText::EmptyStatement() {
    m_e.text.EmptyStatement();
}
void ScriptText::SelectWindow(std::string_view line) {
    m_e.text.SelectWindow(line);
}
IChoiceWindow& ScriptText::ChoiceWindow() {
    return m_e.text;
}

void ScriptText::StepPrelude() {
    FrameControl& frame = m_e.frame;
    if (frame.statementKind == kStatementPageTurn ||
        frame.statementKind == kStatementPageTurnPlayer)
        m_e.text.PageTurn();
    // Auto advance at a click wait advances as a click would.
    const SystemSettings& s = m_e.settings;
    if (!s.autoAdvance) return;
    const bool voice = m_e.sound.manager.Slot(kSlotVoice).Active();
    if (!m_e.text.AutoAdvanceDue(voice, s.noWaitWithoutVoice != 0)) return;
    if (frame.waitState == kWaitPageClick) m_e.text.ClearPage();
    frame.waitState = kWaitNone;
}

}  // namespace qor::adapters
