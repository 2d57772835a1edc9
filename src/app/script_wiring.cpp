// The script engine's wiring.
#include "app/script_wiring.h"

#include "persistence/global_files.h"
#include "platform/files.h"

namespace qor {

// Gives the script engine its host hooks and a fallback choice window, then loads the globals and
// read marks. The hooks copy gameDir but refer to the script, platform and resources, and the
// window belongs to `wiring`, so all of these must outlive the script engine's use of them.
void WireScriptEngine(ScriptEngine& script, platform::Platform& platform, ResourceState& resources,
                      const std::string& gameDir, ScriptWiring& wiring) {
    ScriptEngine::Host& host = script.HostHooks();
    host.readScript = [gameDir, &resources](std::string_view name) {
        return ReadScriptFile(gameDir, resources, name);
    };
    host.saveGlobals = [&script, &platform, gameDir] { SaveGlobals(platform, gameDir, script.Globals()); };
    host.saveReadMarks = [&script, &platform, gameDir] { SaveScriptReadMarks(script, platform, gameDir); };
    host.setCaption = [&platform](std::string_view caption) { platform.video().SetTitle(caption); };
    host.postClose = [&platform] { platform.queue().Post({platform::Msg::Close}); };
    if (!script.Registry().ChoiceWindow()) script.Registry().SetChoiceWindow(&wiring.plainWindow);

    LoadGlobals(platform, gameDir, script.Globals());
    LoadReadMarks(platform, gameDir, script.ReadMarks());
    // Comes after the load, so that nothing cached from earlier marks stays in use.
    script.ResetReadMarkCache();
}

void SaveScriptReadMarks(ScriptEngine& script, platform::Platform& platform, const std::string& gameDir) {
    // Runs before the write, so that what it marks reaches the file.
    script.MarkRead();
    SaveReadMarks(platform, gameDir, script.ReadMarks());
}

}  // namespace qor
