// Start-up, the application object's message hook, and shutdown.
#include "app/app_base.h"

#include "input/logical_keys.h"
#include "platform/error_box.h"
#include "platform/files.h"
#include "platform/text_codec.h"

namespace qor {

using platform::Msg;

CAppBase::~CAppBase() {
    Shutdown();
}

bool CAppBase::Startup(const std::string& gameDir) {
    // 1. Single instance (not for headless runs, which may run side by side). Without a place for
    // the lock file the game still plays: a missing cache folder is no reason to refuse it.
    if (!m_platform.headless()) {
        platform::LockRefusal refusal;
        m_instanceLock =
            platform::InstanceLock::Acquire(kInstanceName, platform::RuntimeDirectory(), &refusal);
        if (refusal == platform::LockRefusal::OtherCopyRuns) {
            ShowErrorBox(m_platform, Sjis("QOR はすでに起動しています。"));
            return false;
        }
    }
    // 2-3. The engine clock is the platform's; the processor probe. SSE2 holds everything the
    // vector paths of the pixel routines need.
    const platform::CpuFeatures cpu = platform::ProbeCpu();
    m_mmx[0] = m_mmx[1] = cpu.sse2 ? 1 : 0;

    if (!platform::IsDirectory(gameDir)) {
        auto sjis = platform::Utf8ToSjis(gameDir);
        ShowErrorBox(m_platform,
                     Sjis("ゲームフォルダが見つかりません。\n") + (sjis ? *sjis : gameDir));
        m_exitCode = ExitCode::NoGameFolder;
        return false;
    }
    // Past the folder check every failure is a failed start-up.
    m_exitCode = ExitCode::StartupFailed;

    // 5-8. The window, with the application object first in its hook list.
    m_window = std::make_unique<CWindow>(m_platform);
    m_window->Hooks().AddHook(this);
    CreateRecord record;
    record.className = "QOR";
    record.titleSjis = Sjis("ミルテア体験版");
    record.style = kStyleWindowed;
    record.width = kScreenWidth;
    record.height = kScreenHeight;
    if (m_window->Create(record) != 0) {
        ShowErrorBox(m_platform, Sjis("ウィンドウの作成に失敗しました。"));
        return false;
    }
    m_window->Centre();

    // 9. The display device: the mode list the resolution menu offers, the movie surface.
    m_display = std::make_unique<CDisplayDevice>(m_platform, nullptr);
    if (!m_display->Init()) return false;

    // 10. The key manager.
    m_keys = std::make_unique<CKeyManager>(m_platform);
    if (!m_keys->Init()) {
        ShowErrorBox(m_platform, Sjis("キーマネージャークラスの初期化に失敗しました。"));
        return false;
    }
    m_keys->SetBounds(kScreenWidth, kScreenHeight);

    // 13-14. The engine core.
    m_core = std::make_unique<CQorBase>(m_platform, m_state);
    if (!m_core->Init(*m_window, *m_keys, *m_display, gameDir, m_mmx)) return false;
    m_display->SetScreens(&m_core->Screens());

    // 15. Hook order: application object, engine core, key manager.
    m_window->Hooks().AddHook(m_core.get());
    m_window->Hooks().AddHook(m_keys.get());

    // 16-17. Show the window in front with the focus.
    m_window->Show(true);
    m_window->SetForeground();
    m_state = AppState::Active;
    m_exitCode = ExitCode::Ok;
    return true;
}

void CAppBase::Run() {
    if (m_core) m_core->RunFrameLoop();
}

void CAppBase::Shutdown() {
    // Reverse order of creation; each step skips what was never created.
    if (m_window) m_window->Hooks().ClearHooks();
    m_window.reset();
    if (m_keys) m_keys->Release();
    m_instanceLock.reset();
    if (m_display) m_display->SetScreens(nullptr);
    m_core.reset();
    m_keys.reset();
    if (m_display) m_display->Release();
    m_display.reset();
}

DisplayModes* CAppBase::Modes() {
    return m_core && m_core->Started() ? &m_core->Subsystems().display : nullptr;
}

int CAppBase::AuxiliaryPump() {
    m_platform.video().PumpEvents(m_platform.input(), m_platform.queue());
    if (auto msg = m_platform.queue().Take(); msg && m_window) m_window->Send(*msg);
    platform::IClock& clock = m_platform.clock();
    clock.SleepMs(PassSleepMs(m_platform.video().IsActive(), clock.NowMs(), m_lastPumpTime));
    m_lastPumpTime = clock.NowMs();
    return m_state == AppState::Destroyed ? 0 : 1;
}

intptr_t CAppBase::HandleMessage(const platform::Message& m) {
    const uint32_t low = m.wParam & 0xFFFF;
    switch (m.msg) {
        case Msg::Destroy:
            m_window->Show(false);
            m_window->SetStyle(kStylePopup);
            m_platform.queue().Post({Msg::Quit});
            m_state = AppState::Destroyed;
            return 0;
        case Msg::Activate:
            if (low == platform::kActivateInactive) {
                if (m_state != AppState::None && m_state != AppState::Closing &&
                    m_state != AppState::Destroyed)
                    m_state = AppState::Inactive;
            } else if (m_state != AppState::None) {
                // What was left for another program comes back once the window is not
                // minimised.
                if (low == platform::kActivateActive)
                    if (DisplayModes* d = Modes()) d->OnActivated((m.wParam >> 16) != 0);
                if (m_state != AppState::Closing && m_state != AppState::Destroyed)
                    m_state = AppState::Active;
            }
            return 0;
        case Msg::EraseBackground:
            return m_eraseCount++ == 0 ? 0 : 1;
        case Msg::ActivateApp:
            if (m_state == AppState::None || m_state == AppState::Destroyed) return 0;
            m_appActive = m.wParam != 0;
            // Full screen gives way to the other program: windowed and minimised.
            if (!m_appActive)
                if (DisplayModes* d = Modes())
                    d->OnOtherProgramActive(m_core->Subsystems().dialogOpen,
                                            m_state == AppState::Closing);
            return 0;
        case Msg::NcLButtonDown:
        case Msg::NcLButtonDblClk:
            return m.wParam == platform::kHtSysMenu ? 1 : 0;
        case Msg::SysCommand: {
            // The maximise box (or a double click on the caption) toggles full screen instead.
            const uintptr_t command = m.wParam & 0xFFF0;
            if (command == platform::kScMaximize) {
                if (DisplayModes* d = Modes()) d->OnMaximise();
                return 1;
            }
            if (command == platform::kScRestore && m_state != AppState::None)
                if (DisplayModes* d = Modes()) d->OnRestored(m_platform.video().IsMinimised());
            return command == platform::kScScreenSave ? 1 : 0;
        }
        case Msg::SysKeyUp:
            // Alt shows the menu bar over the picture in full screen.
            if (m.wParam == platform::kVkMenu)
                if (DisplayModes* d = Modes(); d && d->FullScreen() && !d->MenuBarOverPicture())
                    d->ShowMenuBarOverPicture(true);
            return 0;
        case Msg::ExitMenuLoop:
            while (m_keys && m_keys->IsPressed(key::kDecide) && AuxiliaryPump()) {
            }
            return 0;
        default:
            return 0;
    }
}

}  // namespace qor
