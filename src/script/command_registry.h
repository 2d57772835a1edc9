// The table of command handlers: the layers above the script engine register the commands they
// own, once at start-up (in src/app), e.g.
//     registry.Register(cmd::wnd, [&scene](const ArgumentSlots& a) { scene.Wnd(a); });
// The handler runs on the main thread when a statement of that command executes, after its
// argument list was parsed into `a` (see arguments.h: a.Type(k), a.Int(k), a.Float(k), a.Str(k),
// a.Count()). A command without a handler does nothing, as the unused ("dummy") ids do. Text
// lines, window selection lines and choice blocks go to the script engine's IScriptText instead.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "script/arguments.h"
#include "script/command_table.h"

namespace qor {

using CommandHandler = std::function<void(const ArgumentSlots& args)>;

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

  private:
    std::array<CommandHandler, kCommandCount> m_handlers;
    mutable uint64_t m_runs = 0;
};

}  // namespace qor
