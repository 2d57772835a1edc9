// The application object: single instance, the window, the key manager and the engine core,
// created in start-up order and released in reverse; first in the window's hook list.
#pragma once

#include <memory>
#include <string>

#include "app/exit_code.h"
#include "app/qor_base.h"
#include "app/window.h"
#include "graphics/display_device.h"
#include "input/key_manager.h"
#include "platform/cpu_features.h"
#include "platform/platform.h"
#include "platform/single_instance.h"

namespace qor {

// The engine's mutex name; the lock file is named after it.
inline constexpr const char* kInstanceName = "_Q_O_R_1_8_";

class CAppBase : public IWinHook {
  public:
    explicit CAppBase(platform::Platform& platform) : m_platform(platform) {}
    ~CAppBase() override;

    // Start-up; false when it failed or another copy runs (either way its message was shown).
    bool Startup(const std::string& gameDir);
    void Run();
    void Shutdown();
    // How the run ended: Ok, or how start-up failed.
    ExitCode ExitStatus() const { return m_exitCode; }

    // One pass of message removal and pacing for waits outside the frame loop; 0 once destroyed.
    int AuxiliaryPump();

    intptr_t HandleMessage(const platform::Message& m) override;

    AppState State() const { return m_state; }
    void SetState(AppState s) { m_state = s; }
    CQorBase* Core() { return m_core.get(); }
    CWindow* Window() { return m_window.get(); }
    CKeyManager* Keys() { return m_keys.get(); }
    CDisplayDevice* Display() { return m_display.get(); }
    bool VectorPaths() const { return m_mmx[0] != 0; }

  private:
    // The display modes once the engine has started; null before.
    DisplayModes* Modes();

    platform::Platform& m_platform;
    std::unique_ptr<CWindow> m_window;
    std::unique_ptr<platform::InstanceLock> m_instanceLock;
    AppState m_state = AppState::None;
    ExitCode m_exitCode = ExitCode::Ok;
    std::unique_ptr<CDisplayDevice> m_display;
    std::unique_ptr<CKeyManager> m_keys;
    std::unique_ptr<CQorBase> m_core;
    int m_mmx[2] = {0, 0};
    bool m_appActive = false;
    int m_eraseCount = 0;
    uint32_t m_lastPumpTime = 0;
};

}  // namespace qor
