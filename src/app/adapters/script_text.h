// The script engine's text statements over the message text: text and empty lines, window
// selection, the choice window, and the page turn and auto advance at each interpreter step.
#pragma once

#include "script/script_host.h"

namespace qor {
class Engine;
}

namespace qor::adapters {

class ScriptText final : public IScriptText {
  public:
    explicit ScriptText(Engine& engine) : m_e(engine) {}

    void TextStatement(std::string_view line) override;
    void EmptyStatement() override;
    void SelectWindow(std::string_view line) override;
    IChoiceWindow& ChoiceWindow() override;
    void StepPrelude() override;

  private:
    Engine& m_e;
};

}  // namespace qor::adapters
