// The script engine's host over the engine.
#include "app/adapters/script_host.h"

#include "app/engine.h"
#include "platform/error_box.h"

namespace qor::adapters {

ScriptFile ScriptHost::ReadScript(std::string_view sjisName) {
    return ReadScriptFile(m_e.gameDir, m_e.resources, sjisName);
}

void ScriptHost::SaveGlobals() {
    m_e.SaveGlobals();
}
void ScriptHost::SaveReadMarks() {
    m_e.SaveReadMarks();
}

void ScriptHost::SetCaption(std::string_view sjisCaption) {
    m_e.platform.video().SetTitle(sjisCaption);
}

// The request goes through the message queue instead of being acted on here, so the calling script
// code runs on until the queue is next read.
void ScriptHost::PostClose() {
    m_e.platform.queue().Post({platform::Msg::Close});
}

void ScriptHost::MessageBox(std::string_view caption, std::string_view text) {
    // The caption picks the kind of box by an exact match: "QOR" goes to the error box, which is
    // given no caption, and any other caption is passed on with its text.
    if (caption == "QOR")
        ShowErrorBox(m_e.platform, text);
    else
        ShowMessage(m_e.platform, caption, text);
}

void ScriptHost::CheckSkipToChoice(bool checked) {
    m_e.menu.Check(kMenuSkipToChoice, checked);
}

void ScriptHost::BackToTitle() {
    m_e.effects.ResetForTitle();
    m_e.sound.channels.BackToTitle();
    m_e.text.ClearBacklog();
}

void ScriptHost::ScenarioStarting() {
    m_e.scene.ResetForScenario();
    m_e.text.ResetForScenario();
}

}  // namespace qor::adapters
