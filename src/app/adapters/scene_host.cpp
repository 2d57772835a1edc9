// The scene's host over the engine.
#include "app/adapters/scene_host.h"

#include "app/engine.h"
#include "app/save_folder.h"
#include "input/logical_keys.h"

namespace qor::adapters {

// Serves the scene's requests from the engine: pictures go through the loader, settings and input
// are read as they stand at the call, and the player actions are started as if by the player.
// Nothing is stored here, so each answer reflects the engine's present state.
bool SceneHost::LoadPicture(Picture& pic, std::string_view sjisName, int loadMode, bool applyMono,
                            bool expand8) {
    return m_e.pictures.LoadPicture(pic, sjisName, m_e.resources.pictures, loadMode, applyMono,
                                    expand8) == 1;
}

bool SceneHost::LoadPlainPicture(Picture& pic, std::string_view sjisName) {
    // The bitmap export reads ".abm", then ".bmp", never the packed form.
    const bool hasExtension = sjisName.find('.') != std::string_view::npos;
    // A name with a dot anywhere is tried once, exactly as given. Without one, "bg" is tried as
    // "bg.abm" and then "bg.bmp".
    for (const char* ext : {".abm", ".bmp"}) {
        const std::string file = std::string(sjisName) + (hasExtension ? "" : ext);
        if (auto data = m_e.pictures.LoadWholeFile(file)) {
            // The first file found decides the result: if it can't be decoded, that is reported
            // and the next extension isn't tried.
            if (DecodePicture(*data, pic) == DecodeStatus::Ok) return true;
            m_e.pictures.ReportUnreadable(sjisName, file);
            return false;
        }
        if (hasExtension) break;
    }
    m_e.pictures.ReportNotFound(sjisName);
    return false;
}

std::string SceneHost::SaveFolder() {
    // The path is given only when making the folder succeeds; an empty string tells the caller
    // there is nowhere to write.
    return MakeSaveFolder(m_e.platform, m_e.gameDir, "bmp") ? SaveFolderPath(m_e.gameDir, "bmp")
                                                            : std::string();
}

int SceneHost::WindowOpacity() {
    return m_e.settings.windowOpacity;
}
bool SceneHost::EffectsOff() {
    return m_e.settings.effectsOff != 0;
}

bool SceneHost::Pump() {
    return m_e.Pump();
}

bool SceneHost::AdvanceInput() {
    return m_e.keys.IsPressed(key::kDecide) != 0;
}

bool SceneHost::LeavingScenario() {
    return m_e.frame.stepStopRequest != 0;
}

void SceneHost::EnableSaveLoad(bool enabled) {
    m_e.EnableSaveLoad(enabled);
}

void SceneHost::MarkCgSeen(std::string_view sjisName) {
    // The album finds a seen picture by the global integer named after it.
    NamedValueList& globals = m_e.script.Globals();
    // An existing entry is set rather than appended again, so a picture seen twice keeps a single
    // entry.
    if (NamedValue* v = globals.Find(sjisName))
        v->SetInt(1);
    else
        globals.AppendInt(sjisName, 1);
    // Saved on each call, so the mark doesn't depend on a later save of the game.
    m_e.SaveGlobals();
}

Point SceneHost::MousePosition() {
    return m_e.actionHost.CursorScene();
}
bool SceneHost::MouseHeld() {
    return m_e.keys.DecideHeld();
}

// "wbl"(0) opens the backlog as an upward turn of the wheel does.
void SceneHost::OpenBacklog() {
    // The turn sits in the upper 16 bits, and 120 is one notch upward.
    m_e.actions.WheelAction(uint32_t{120} << 16);
}

void SceneHost::StopSkipping() {
    // Only a skipping mode goes back to normal; other modes stay. The menu's check mark is cleared
    // in both cases.
    if (IsSkipping(m_e.frame.textAdvanceMode)) m_e.frame.textAdvanceMode = kAdvanceNormal;
    m_e.menu.Check(kMenuSkipToChoice, false);
}

int SceneHost::Random() {
    return m_e.script.RandomDraw();
}

}  // namespace qor::adapters
