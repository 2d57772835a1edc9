// Where the layers above the script engine plug in the commands and statements they own.
//
// How to register: at start-up (wiring in src/app), take the engine core's script engine and call
//     script.Registry().Register(cmd::wnd, [&scene](const ArgumentSlots& a) { scene.Wnd(a); });
// The handler runs on the main thread when a statement of that command executes, after its
// argument list was parsed into `a` (see arguments.h: a.Type(k), a.Int(k), a.Float(k), a.Str(k),
// a.Count()). A handler that waits sets the wait state through the script engine's FrameControl
// (captured by the handler); a handler that needs "reg" uses ScriptEngine::SetRegInt/SetRegString.
// A command without a handler does nothing, as the unused ("dummy") ids do.
// Text lines (the empty line included: it ends a page), window selection lines (">") and the
// current message window for choice blocks are plugged in the same way through SetTextStatement,
// SetWindowSelect and SetChoiceWindow; the text layer's auto advance and skip-mode page turn,
// which run at the start of every interpreter step, through SetStepPrelude; the scene and sound
// sides of "backtitle" and the per-scenario resets through AddBackTitleListener and
// AddScenarioStartListener.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "script/arguments.h"
#include "script/choices.h"
#include "script/command_table.h"

namespace qor {

using CommandHandler = std::function<void(const ArgumentSlots& args)>;
// Receives the whole normalised line (Shift-JIS).
using LineHandler = std::function<void(std::string_view line)>;

class CommandRegistry {
public:
    // Replaces any handler the id had; an empty handler unregisters it.
    void Register(int id, CommandHandler handler) {
        if (id >= 0 && id < kCommandCount) m_handlers[id] = std::move(handler);
    }
    bool Has(int id) const { return id >= 0 && id < kCommandCount && m_handlers[id]; }
    // Runs the id's handler; false (and nothing happens) when none is registered.
    bool Run(int id, const ArgumentSlots& args) const {
        if (!Has(id)) return false;
        ++m_runs;
        m_handlers[id](args);
        return true;
    }
    // How many handlers have run: a layer that keeps drawn results can tell whether any command
    // ran since it drew them.
    uint64_t RunCount() const { return m_runs; }

    void SetTextStatement(LineHandler h) { m_text = std::move(h); }
    void SetWindowSelect(LineHandler h) { m_windowSelect = std::move(h); }
    void SetStepPrelude(std::function<void()> f) { m_prelude = std::move(f); }
    // Not owned; null when no layer shows message windows.
    void SetChoiceWindow(IChoiceWindow* window) { m_choiceWindow = window; }
    void AddBackTitleListener(std::function<void()> f) { m_backTitle.push_back(std::move(f)); }
    // Runs at every scenario start (start-up, title return): per-scenario resets of the tables.
    void AddScenarioStartListener(std::function<void()> f) { m_start.push_back(std::move(f)); }

    const LineHandler& TextStatement() const { return m_text; }
    const LineHandler& WindowSelect() const { return m_windowSelect; }
    IChoiceWindow* ChoiceWindow() const { return m_choiceWindow; }
    const std::function<void()>& StepPrelude() const { return m_prelude; }
    const std::vector<std::function<void()>>& BackTitleListeners() const { return m_backTitle; }
    const std::vector<std::function<void()>>& ScenarioStartListeners() const { return m_start; }

private:
    std::array<CommandHandler, kCommandCount> m_handlers;
    LineHandler m_text, m_windowSelect;
    IChoiceWindow* m_choiceWindow = nullptr;
    std::vector<std::function<void()>> m_backTitle, m_start;
    std::function<void()> m_prelude;
    mutable uint64_t m_runs = 0;
};

}  // namespace qor
