// What a script engine runs with outside the player (the script tools, fuzzing, benchmarks): script
// files served from memory, messages dropped unless a subclass takes them, no message windows (text
// lines show nothing and a choice block finds no window), nothing saved and no window to caption.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "script/script_host.h"

namespace qortool {

class OfflineScriptHost : public qor::IScriptHost,
                          public qor::IScriptText,
                          public qor::IChoiceWindow {
  public:
    // Script files by name (Shift-JIS text).
    std::map<std::string, std::string, std::less<>> files;

    qor::ScriptFile ReadScript(std::string_view sjisName) override {
        const auto it = files.find(sjisName);
        if (it == files.end()) return {};
        return {qor::ScriptFileStatus::Loaded, it->second};
    }
    void SaveGlobals() override {}
    void SaveReadMarks() override {}
    void SetCaption(std::string_view) override {}
    void PostClose() override {}
    void MessageBox(std::string_view, std::string_view) override {}
    void CheckSkipToChoice(bool) override {}
    void BackToTitle() override {}
    void ScenarioStarting() override {}

    void TextStatement(std::string_view) override {}
    void EmptyStatement() override {}
    void SelectWindow(std::string_view) override {}
    qor::IChoiceWindow& ChoiceWindow() override { return *this; }
    void StepPrelude() override {}

    bool CurrentWindow(qor::ChoiceMetrics&) override { return false; }
    void ShowIfHidden() override {}
    void DrawChoices(const qor::ChoiceTable&) override {}
    void RedrawChoice(const qor::ChoiceTable&, int) override {}
};

}  // namespace qortool
