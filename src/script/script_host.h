// What the script engine needs from the layers around it: script files, the player's files, the
// window caption and close request, messages, and the text layer's statements and choice window.
// The engine in src/app implements both over the real subsystems; tests and tools over their own.
#pragma once

#include <string_view>

#include "script/choices.h"
#include "script/script_file.h"

namespace qor {

class IScriptHost {
  public:
    virtual ~IScriptHost() = default;

    // A script file's raw bytes by name (see script_file.h).
    virtual ScriptFile ReadScript(std::string_view sjisName) = 0;
    virtual void SaveGlobals() = 0;
    virtual void SaveReadMarks() = 0;
    virtual void SetCaption(std::string_view sjisCaption) = 0;
    // "exit": the program is asked to close, as the window's close button asks.
    virtual void PostClose() = 0;
    // A diagnostic or error message box (Shift-JIS caption and text; "QOR" is the error box).
    virtual void MessageBox(std::string_view caption, std::string_view text) = 0;
    // The check mark of the menu command that skips to the next choice.
    virtual void CheckSkipToChoice(bool checked) = 0;
    // The other layers' side of "backtitle", before the title script loads: weather, wave and
    // backlog go.
    virtual void BackToTitle() = 0;
    // A scenario starts afresh (start-up, title return): the scene's and the text's tables reset.
    virtual void ScenarioStarting() = 0;
};

// The text layer's statements, run by the interpreter.
class IScriptText {
  public:
    virtual ~IScriptText() = default;

    // A text line (it begins with a lead byte, "[", "\" or "@").
    virtual void TextStatement(std::string_view line) = 0;
    // An empty line: it ends a page.
    virtual void EmptyStatement() = 0;
    // A line beginning with ">".
    virtual void SelectWindow(std::string_view line) = 0;
    // The current message window as choice blocks see it.
    virtual IChoiceWindow& ChoiceWindow() = 0;
    // At the start of every interpreter step: the skip modes' page turn, and auto advance.
    virtual void StepPrelude() = 0;
};

}  // namespace qor
