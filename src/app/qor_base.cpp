// Engine core: initialisation, frame loop, message hook and shutdown.
#include "app/qor_base.h"

#include "app/menu_commands.h"
#include "input/logical_keys.h"
#include "platform/text_codec.h"

namespace qor {

using platform::Msg;

CQorBase::CQorBase(platform::Platform& platform, AppState& appState)
    : m_platform(platform), m_appState(appState) {}

CQorBase::~CQorBase() = default;

bool CQorBase::Init(CWindow& window, CKeyManager& keys, CDisplayDevice& device,
                    const std::string& gameDir, const int* vectorFlag) {
    m_window = &window;
    m_keys = &keys;
    m_engine =
        std::make_unique<Engine>(m_platform, *this, window, keys, device, gameDir, vectorFlag);
    if (!m_engine->Start()) return false;
    m_quit = false;
    m_initialised = true;
    return true;
}

bool CQorBase::Closing() const {
    return m_appState == AppState::Closing || m_appState == AppState::Destroyed;
}

intptr_t CQorBase::QuitConfirmation() {
    if (m_confirming) return 1;
    m_confirming = true;
    // The yes/no panel of the confirmation mode asks once that mode exists; until then the plain
    // question. With nothing to play there is nothing to lose, and nothing is asked.
    const int answer = m_engine->NothingToPlay() ? 1 : RunModalStep([this] {
        return m_platform.boxes().Show(Sjis("確認"), Sjis("終了してもよろしいですか？"),
                                       platform::BoxButtons::OkCancel,
                                       platform::BoxIcon::None) == platform::BoxAnswer::Ok
                   ? 1
                   : 0;
    });
    intptr_t result = 1;
    if (answer == 1) {
        m_appState = AppState::Closing;
        m_window->Destroy();
        result = 0;
    }
    m_confirming = false;
    return result;
}

int CQorBase::RunModalStep(IProgMode& mode, const std::function<int()>& runner) {
    if (m_modalGuard) return -1;
    return RunModalStep([&] {
        mode.ClearQuitFlag();
        FrameControl& f = m_engine->frame;
        const int marker = f.stepRunning;
        f.stepRunning = 0;
        m_runningMode = &mode;
        m_window->Hooks().AddHook(&mode);
        const int state = runner();
        m_window->Hooks().RemoveHook(&mode);
        m_runningMode = nullptr;
        f.stepRunning = marker;
        ShowWholeScreen();
        // The close the mode took runs the normal quit confirmation now that the mode has left.
        if (mode.QuitFlag()) m_window->Post({Msg::Close});
        return state;
    });
}

void CQorBase::MenuCommand(int id) {
    // One at a time: a command arriving while a dialog of another one is open is ignored.
    if (m_inMenuCommand || m_engine->dialogOpen) return;
    m_inMenuCommand = true;
    CarryOutMenuCommand(*m_engine, id);
    m_inMenuCommand = false;
}

void CQorBase::ShowWholeScreen() {
    if (m_engine) m_engine->screens.ShowRect(0, 0, kScreenWidth - 1, kScreenHeight - 1, 0, 0);
}

intptr_t CQorBase::HandleMessage(const platform::Message& m) {
    switch (m.msg) {
        case Msg::Destroy:
            m_quit = true;
            return 0;
        case Msg::Activate:
            // The click that activated the window is not game input.
            if (m.wParam & 0xFFFF) {
                while ((m_keys->IsPressed(key::kDecide) || m_keys->IsPressed(key::kCancel)) &&
                       FrameLoopPass()) {
                }
            }
            return 0;
        case Msg::Paint:
            ShowWholeScreen();
            return 0;
        case Msg::Close:
            // A program mode that runs takes the close itself (the walk goes on to its hook);
            // the quit question follows once it has left.
            if (m_runningMode && !m_confirming) return 0;
            return QuitConfirmation();
        case Msg::Command:
            MenuCommand(static_cast<int>(m.wParam & 0xFFFF));
            return 0;
        case Msg::SoundEnd:
            m_engine->sound.channels.OnSoundEnd(static_cast<int>(m.wParam),
                                                static_cast<uint32_t>(m.lParam));
            return 0;
        default:
            return 0;
    }
}

void CQorBase::ProcessPendingPlatformWork() {
    if (m_engine) m_engine->PublishMenu();
    m_platform.video().PumpEvents(m_platform.input(), m_platform.queue());
    m_keys->ApplyGlide();
}

int CQorBase::FrameLoopPass() {
    ProcessPendingPlatformWork();
    if (auto msg = m_platform.queue().Take()) {
        if (msg->msg == Msg::Quit)
            m_quit = true;
        else
            m_window->Send(*msg);
    }
    platform::IClock& clock = m_platform.clock();
    const uint32_t now = clock.NowMs();
    const uint32_t sleep = PassSleepMs(m_platform.video().IsActive(), now, m_lastFrameTime);
    // A quick pass while the scenario only waits for the player: no pass could change anything
    // before the next input or the next scene update, so the loop waits for whichever comes first.
    const uint32_t idle = sleep == 1 ? IdleMs(now) : 0;
    if (idle > 1)
        m_platform.video().WaitForEvent(idle);
    else
        clock.SleepMs(sleep);
    m_lastFrameTime = clock.NowMs();
    // The headless runner's --until and --until-stop end the run as the program's own close
    // would, without asking.
    if (m_platform.RunOver() && m_window->Exists()) {
        m_appState = AppState::Closing;
        m_window->Destroy();
    }
    return m_quit ? 0 : 1;
}

uint32_t CQorBase::IdleMs(uint32_t now) const {
    if (!m_engine || !m_platform.queue().Empty() || m_keys->Mouse().Moving()) return 0;
    const FrameControl& f = m_engine->frame;
    if (IsSkipping(f.textAdvanceMode) || m_engine->settings.autoAdvance) return 0;
    switch (f.waitState) {
        case kWaitPause:
        case kWaitLineClick:
        case kWaitPageClick:
        case kWaitChoice:
        case kWaitButton:
        case kWaitBacklog:
            break;
        default:
            return 0;  // typing, effects, timed waits and fades run on every pass
    }
    const uint32_t sinceRender = now - f.lastSceneRender;
    return sinceRender >= kSceneRenderInterval ? 0 : kSceneRenderInterval - sinceRender;
}

void CQorBase::FrameUpdate() {
    RunFrameUpdate(m_engine->frame, m_engine->frameParts, m_platform.clock());
    m_engine->sound.channels.SoundFrameStep();
}

void CQorBase::RunFrameLoop() {
    // First-frame preparation: the window skin the text is shown with, and the picture starts
    // on screen.
    m_engine->PrepareFirstFrame();
    ShowWholeScreen();
    while (FrameLoopPass()) {
        m_engine->actions.InputDispatch();
        FrameUpdate();
        m_engine->screens.PresentFrame();
    }
    CoreShutdown();
}

void CQorBase::CoreShutdown() {
    if (!m_initialised) return;
    m_initialised = false;
    m_engine->Shutdown();
    m_platform.queue().Post({Msg::Quit});
}

}  // namespace qor
