// The engine: one of every subsystem, built in the order of the layers, and the adapters through
// which the lower layers reach the ones above them. Nothing in it is optional or wired later.
#pragma once

#include <memory>
#include <span>
#include <string>

#include "app/adapters/action_host.h"
#include "app/adapters/effects_host.h"
#include "app/adapters/frame_parts.h"
#include "app/adapters/mode_host.h"
#include "app/adapters/save_mode_host.h"
#include "app/adapters/scene_effects.h"
#include "app/adapters/scene_host.h"
#include "app/adapters/scene_text.h"
#include "app/adapters/script_host.h"
#include "app/adapters/script_text.h"
#include "app/adapters/sound_host.h"
#include "app/adapters/text_host.h"
#include "app/display_modes.h"
#include "app/menu_model.h"
#include "app/window_skin.h"
#include "effects/effects_layer.h"
#include "graphics/blend_tables.h"
#include "graphics/picture_loader.h"
#include "graphics/virtual_screen.h"
#include "input/key_manager.h"
#include "input/player_actions.h"
#include "modes/save_mode.h"
#include "persistence/system_settings.h"
#include "platform/glyph_rasteriser.h"
#include "platform/platform.h"
#include "resources/resource_state.h"
#include "scene/scene.h"
#include "script/frame_control.h"
#include "script/script_engine.h"
#include "sound/sound_system.h"
#include "text/anti_font.h"
#include "text/message_text.h"

namespace qor {

class CQorBase;
class CWindow;

class Engine {
  public:
    // `core` runs the frame loop the adapters pump; `device` is the display device the display
    // modes switch with; `vectorFlag` is the application's processor flag that the pixel routines
    // choose their arithmetic by.
    Engine(platform::Platform& platform, CQorBase& core, CWindow& window, CKeyManager& keys,
           CDisplayDevice& device, std::string gameDir, const int* vectorFlag);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine initialisation of the start-up: the save folder, the settings, the archives,
    // the sound, the screens and the display mode, the load buffers, the commands, the font and
    // the menu bar, the player's files and the start script. False when start-up must end (its
    // message was shown).
    bool Start();
    // Before the first frame: the window skin the text is shown with.
    void PrepareFirstFrame();
    // After a frame step: once the stand-in for a start script that could not be loaded has
    // stopped, says that nothing can be played.
    void ReportIfNothingToPlay();
    // Nothing can be played, and the player was told: a close need not ask.
    bool NothingToPlay() const { return m_nothingToPlay; }
    // The end of the run: the read marks, global variables and settings saved, the sound
    // stopped.
    void Shutdown();

    // ---- Saved games ----
    // Writes slot 0..99 or the quick slot (100) with the 400x300 thumbnail (none: the old one
    // stays); false after a failure, its message shown. The read marks and globals are written too.
    bool SaveGame(int slot, std::span<const uint32_t> thumbnail);
    // Loads a slot, asking first when `confirm`; the file and the script position it names are
    // checked whole before anything changes. False when nothing was loaded (its message shown).
    bool LoadGame(int slot, bool confirm);
    // The quick slot from the player's actions and "float" 7 and 8 (only while saving or
    // loading is enabled); the quick save's thumbnail is the screen reduced to 400x300.
    bool QuickSave();
    bool QuickLoad();
    // Every layer's records as a save would write them now.
    SaveFile CurrentSave() const;
    // The comment the save screen writes into the next save (the loaded game's after a load).
    std::string saveComment;

    // ---- Program modes and the desktop opener (float_entries.cpp) ----
    // The save and the load screen as modal steps, only while saving or loading is enabled: true
    // when the save screen ran; true when a game was loaded.
    bool OpenSaveScreen();
    bool OpenLoadScreen();
    // "float" 11: an http or https address, or a file inside the game folder, opened with the
    // desktop's opener; anything else is refused with a message.
    void OpenDocument(std::string_view sjisTarget);

    // The read marks, with the current line marked, written to readal.dat.
    void SaveReadMarks();
    void SaveGlobals();
    // The menu bar handed to the platform when its items changed since it last was.
    void PublishMenu();

    // ---- What several adapters do alike ----
    // One pass of the frame loop's message handling and pacing; false once the program closes.
    bool Pump();
    // Saving and loading on or off around a window fade or an effect (play mode 0 only).
    void EnableSaveLoad(bool enabled);
    // The current message window, when shown, drawn again over the front screen with its text and
    // choices.
    void RedrawCurrentWindow();

    platform::Platform& platform;
    CQorBase& core;
    CWindow& window;
    CKeyManager& keys;
    const std::string gameDir;

    // ---- The subsystems, from the bottom layer up ----
    SystemSettings settings;
    BlendTables tables;
    ResourceState resources;
    FrameControl frame;
    adapters::ScriptHost scriptHost{*this};
    adapters::ScriptText scriptText{*this};
    ScriptEngine script{platform, frame, scriptHost, scriptText};
    VirtualScreens screens;
    PictureLoader pictures{platform, resources, gameDir};
    adapters::SoundHost soundHost{*this};
    SoundSystem sound{platform, frame, gameDir, soundHost};
    adapters::SceneHost sceneHost{*this};
    adapters::SceneText sceneText{*this};
    adapters::SceneEffects sceneEffects{*this};
    Scene scene;
    adapters::EffectsHost effectsHost{*this};
    EffectsLayer effects;
    adapters::TextHost textHost{*this};
    std::unique_ptr<platform::IGlyphRasteriser> rasteriser;
    CAntiFont font;
    ScreenFont screenFont;
    WindowCells cells;
    CMessageText text;
    MenuModel menu;
    DisplayModes display;
    bool dialogOpen = false;  // a settings dialog runs
    PlayerActionState actionState;
    adapters::ActionHost actionHost{*this};
    CPlayerActions actions{keys, actionHost, actionState};
    adapters::FrameParts frameParts{*this};
    // The picture the program modes draw and show in place of the front screen while they run.
    CBuffer modeScreen;
    adapters::ModeHost modeHost{*this};
    adapters::SaveModeHost saveModeHost{*this};
    CSaveMode saveMode{ModeLinks{platform, modeHost, keys, screens, modeScreen, font, resources,
                                 pictures, gameDir},
                       saveModeHost};

  private:
    void RegisterCommands();
    // The load's fade of the restored screen (operation code 80), then its wait state again.
    bool StepLoadFade(Operation& op);
    // The settings reach the layers that keep their own copies: the sound and the text; and
    // come back from them before they are saved.
    void ApplySettings();
    void CollectSettings();
    bool m_started = false;
    bool m_startFellBack = false;  // the start script's stand-in runs
    bool m_nothingToPlay = false;
    int m_publishedMenu = 0;
};

}  // namespace qor
