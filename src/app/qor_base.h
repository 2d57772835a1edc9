// The engine core: starts the engine, runs the frame loop, and answers the window messages that
// concern the whole game.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "app/engine.h"
#include "app/window.h"
#include "graphics/display_device.h"
#include "input/key_manager.h"
#include "input/win_hook.h"
#include "modes/prog_mode.h"
#include "platform/platform.h"

namespace qor {

inline constexpr int kScreenWidth = 800, kScreenHeight = 600;

// Application states.
enum class AppState { None = 0, Active = 1, Inactive = 2, Closing = 3, Destroyed = 4 };

class CQorBase : public IWinHook {
  public:
    // `appState` is the application object's state, which the core reads and sets.
    CQorBase(platform::Platform& platform, AppState& appState);
    ~CQorBase() override;

    // Core initialisation; false when start-up must end. vectorFlag is the application's
    // processor flag that the pixel routines choose their arithmetic by.
    bool Init(CWindow& window, CKeyManager& keys, CDisplayDevice& device,
              const std::string& gameDir, const int* vectorFlag = nullptr);
    // First-frame preparation, the frame loop, then core shutdown.
    void RunFrameLoop();
    // One pass of message removal and pacing; 0 once the quit flag is set.
    int FrameLoopPass();
    void FrameUpdate();
    void CoreShutdown();
    // The application is closing or destroyed.
    bool Closing() const;
    // How long the loop may wait for input before anything is due (0: run the pass at once).
    uint32_t IdleMs(uint32_t now) const;

    intptr_t HandleMessage(const platform::Message& m) override;

    // The engine; only after a successful Init.
    Engine& Subsystems() { return *m_engine; }
    const BlendTables& Tables() const { return m_engine->tables; }
    ResourceState& Resources() { return m_engine->resources; }
    FrameControl& Frame() { return m_engine->frame; }
    ScriptEngine& Script() { return m_engine->script; }
    bool QuitFlag() const { return m_quit; }
    // Core initialisation has finished and shutdown has not begun.
    bool Started() const { return m_initialised; }
    const uint32_t* FrontScreen() const {
        return m_engine ? reinterpret_cast<const uint32_t*>(m_engine->screens.front.Bits())
                        : nullptr;
    }
    VirtualScreens& Screens() { return m_engine->screens; }
    PictureLoader& Pictures() { return m_engine->pictures; }
    SoundSystem& Sound() { return m_engine->sound; }
    Scene& SceneState() { return m_engine->scene; }
    EffectsLayer& Effects() { return m_engine->effects; }
    CMessageText& Text() { return m_engine->text; }
    CPlayerActions& Actions() { return m_engine->actions; }
    adapters::ActionHost& ActionHost() { return m_engine->actionHost; }
    PlayerActionState& ActionState() { return m_engine->actionState; }
    MenuModel& Menu() { return m_engine->menu; }
    SystemSettings& Settings() { return m_engine->settings; }

    // Runs a modal step from a menu, a key, a window button, the script or a close request: the
    // menus greyed while `run` runs, then as they were. 2 without running when one already runs.
    template <class Run>
    int RunModalStep(Run&& run) {
        if (m_modalGuard) return 2;
        m_modalGuard = 1;
        const bool menusWereEnabled = !m_engine->menu.MenusDisabled();
        m_engine->menu.EnableMenus(false);
        const int answer = run();
        m_engine->menu.EnableMenus(menusWereEnabled);
        m_modalGuard = 0;
        return answer;
    }
    // A program mode as a modal step: the mode in the window's hook list, the step-running marker
    // cleared and the mode's quit flag cleared while `runner` (its own set-up, Start and
    // tear-down) runs; then the game's picture shown again and a close the mode took posted
    // again. The mode's state; -1 without running when a modal step already runs.
    int RunModalStep(IProgMode& mode, const std::function<int()>& runner);

    void ShowWholeScreen();

  private:
    intptr_t QuitConfirmation();
    // A menu command (the window's command message); one at a time.
    void MenuCommand(int id);
    void ProcessPendingPlatformWork();

    platform::Platform& m_platform;
    AppState& m_appState;
    CWindow* m_window = nullptr;
    CKeyManager* m_keys = nullptr;
    std::unique_ptr<Engine> m_engine;

    bool m_quit = false;
    bool m_confirming = false;
    bool m_inMenuCommand = false;
    int m_modalGuard = 0;
    IProgMode* m_runningMode = nullptr;  // the program mode of the modal step that runs
    uint32_t m_lastFrameTime = 0;
    bool m_initialised = false;
};

}  // namespace qor
