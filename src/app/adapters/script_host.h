// The script engine's host over the engine: script files, the player's files, the caption, the
// close request, messages, the skip menu's check mark, and the other layers' title and scenario
// resets.
#pragma once

#include "script/script_host.h"

namespace qor {
class Engine;
}

namespace qor::adapters {

class ScriptHost final : public IScriptHost {
  public:
    explicit ScriptHost(Engine& engine) : m_e(engine) {}

    ScriptFile ReadScript(std::string_view sjisName) override;
    void SaveGlobals() override;
    void SaveReadMarks() override;
    void SetCaption(std::string_view sjisCaption) override;
    void PostClose() override;
    void MessageBox(std::string_view caption, std::string_view text) override;
    void CheckSkipToChoice(bool checked) override;
    void BackToTitle() override;
    void ScenarioStarting() override;

  private:
    Engine& m_e;
};

}  // namespace qor::adapters
