// The engine core: owns the engine's shared tables and subsystems, runs the frame loop, and
// answers the window messages that concern the whole game.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/core_action_host.h"
#include "app/frame_update.h"
#include "app/menu_model.h"
#include "app/script_wiring.h"
#include "app/action_text_wiring.h"
#include "app/text_wiring.h"
#include "app/window.h"
#include "graphics/blend_tables.h"
#include "graphics/picture_loader.h"
#include "effects/effects_layer.h"
#include "scene/scene.h"
#include "graphics/virtual_screen.h"
#include "input/key_manager.h"
#include "input/player_actions.h"
#include "resources/resource_state.h"
#include "script/frame_control.h"
#include "app/core_sound_host.h"
#include "script/script_engine.h"
#include "sound/sound_system.h"

namespace qor {

inline constexpr int kScreenWidth = 800, kScreenHeight = 600;

// Application states.
enum class AppState { None = 0, Active = 1, Inactive = 2, Closing = 3, Destroyed = 4 };

class CQorBase : public IWinHook {
public:
    CQorBase(platform::Platform& platform, std::function<AppState()> appState,
             std::function<void(AppState)> setAppState);
    ~CQorBase() override;

    // Core initialisation; false when start-up must end. vectorFlag is the application's
    // processor flag that the pixel routines choose their arithmetic by.
    bool Init(CWindow& window, CKeyManager& keys, const std::string& gameDir,
              const int* vectorFlag = nullptr);
    // First-frame preparation, the frame loop, then core shutdown.
    void RunFrameLoop();
    // One pass of message removal and pacing; 0 once the quit flag is set.
    int FrameLoopPass();
    void FrameUpdate();
    void CoreShutdown();

    intptr_t HandleMessage(const platform::Message& m) override;

    const BlendTables& Tables() const { return m_tables; }
    ResourceState& Resources() { return m_resources; }
    FrameControl& Frame() { return m_frame; }
    ScriptEngine& Script() { return *m_script; }
    FrameParts& Parts() { return m_parts; }
    bool QuitFlag() const { return m_quit; }
    const std::string& GameDir() const { return m_gameDir; }
    const uint32_t* FrontScreen() const {
        return m_screens ? reinterpret_cast<const uint32_t*>(m_screens->front.Bits()) : nullptr;
    }
    VirtualScreens& Screens() { return *m_screens; }
    PictureLoader& Pictures() { return *m_pictures; }
    // Null before engine initialisation and after core shutdown.
    SoundSystem* Sound() { return m_sound.get(); }
    Scene& SceneState() { return *m_scene; }
    EffectsLayer& Effects() { return *m_effects; }

    // Runs a modal program mode from a menu or a close request; 2 without running when one is
    // already running.
    int RunModalStep(const std::function<int()>& mode);
    // The yes/no confirmation mode for a question; -1 when it cannot be shown.
    std::function<int(int question)> confirmMode;

    // Player actions, their engine side and the menu model they check and grey.
    CPlayerActions& Actions() { return *m_actions; }
    CoreActionHost& ActionHost() { return *m_actionHost; }
    PlayerActionState& ActionState() { return m_actionState; }
    MenuModel& Menu() { return m_menu; }

    void ShowWholeScreen();

private:
    intptr_t QuitConfirmation();
    void ProcessPendingPlatformWork();
    void CreateScene();
    void CreateEffects();

    platform::Platform& m_platform;
    std::function<AppState()> m_appState;
    std::function<void(AppState)> m_setAppState;
    CWindow* m_window = nullptr;
    CKeyManager* m_keys = nullptr;

    BlendTables m_tables;
    ResourceState m_resources;
    FrameControl m_frame;
    std::unique_ptr<ScriptEngine> m_script;
    ScriptWiring m_scriptWiring;
    FrameParts m_parts;
    std::string m_gameDir;
    std::unique_ptr<VirtualScreens> m_screens;
    std::unique_ptr<PictureLoader> m_pictures;
    std::unique_ptr<CoreSoundHost> m_soundHost;
    std::unique_ptr<SoundSystem> m_sound;
    MenuModel m_menu;
    PlayerActionState m_actionState;
    std::unique_ptr<CoreActionHost> m_actionHost;
    std::unique_ptr<CPlayerActions> m_actions;
    std::unique_ptr<Scene> m_scene;
    TextSystem m_text;
    std::unique_ptr<EffectsLayer> m_effects;

    bool m_quit = false;
    bool m_confirming = false;
    int m_modalGuard = 0;
    int m_modeValue = 0;
    uint32_t m_lastFrameTime = 0;
    Point m_cursor;
    bool m_initialised = false;
};

}  // namespace qor
