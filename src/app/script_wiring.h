// Connects the script engine to the rest of the engine core: script files, the global and
// read-mark files, the caption, the close request and the choice input.
#pragma once

#include <memory>
#include <string>

#include "platform/platform.h"
#include "script/choices.h"
#include "script/script_engine.h"

namespace qor {


// Stands for the current message window until the text layer registers its own: a window that is
// always current, with the text origin and font metrics of the standard message window, which
// draws nothing. It lets choices run (and be answered from input) before message windows exist.
class PlainChoiceWindow final : public IChoiceWindow {
public:
    bool CurrentWindow(ChoiceMetrics& m) override {
        m.glyphWidth = 24;
        m.pitch = 0;
        m.charsPerRow = 28;
        m.glyphHeight = 24;
        m.lineSpacing = 8;
        m.textX = 64;
        m.textY = 440;
        return true;
    }
    void ShowIfHidden() override {}
    void DrawChoices(const ChoiceTable&) override {}
    void RedrawChoice(const ChoiceTable&, int) override {}
};

struct ScriptWiring {
    PlainChoiceWindow plainWindow;
};

// Wires the hooks and loads the global and read-mark files.
void WireScriptEngine(ScriptEngine& script, platform::Platform& platform, ResourceState& resources,
                      const std::string& gameDir, ScriptWiring& wiring);
// Writes the read marks (shutdown, title return).
void SaveScriptReadMarks(ScriptEngine& script, platform::Platform& platform, const std::string& gameDir);

}  // namespace qor
