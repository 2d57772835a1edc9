// Engine core: initialisation order, frame loop, message hook and shutdown.
#include "app/qor_base.h"

#include "sound/sound_commands.h"

#include "platform/error_box.h"
#include "platform/files.h"
#include "app/save_folder.h"
#include "persistence/global_files.h"
#include "input/logical_keys.h"
#include "platform/text_codec.h"

namespace qor {

using platform::Msg;

CQorBase::CQorBase(platform::Platform& platform, std::function<AppState()> appState,
                   std::function<void(AppState)> setAppState)
    : m_platform(platform), m_appState(std::move(appState)),
      m_setAppState(std::move(setAppState)) {
    m_script = std::make_unique<ScriptEngine>(platform, m_frame);
    m_parts.refreshCursor = [this] {
        m_keys->RefreshCursorPoint();
        m_cursor = m_keys->CursorPoint();
    };
    m_parts.takeWheel = [this] {
        const uint32_t w = m_keys->WheelWord();
        m_keys->ClearWheel();
        return w;
    };
    m_parts.closing = [this] {
        const AppState s = m_appState();
        return s == AppState::Closing || s == AppState::Destroyed;
    };
}

CQorBase::~CQorBase() {
    // The feeders and the sounds' ends reach the scene and the text: they go first.
    m_sound.reset();
}

bool CQorBase::Init(CWindow& window, CKeyManager& keys, const std::string& gameDir,
                    const int* vectorFlag) {
    m_window = &window;
    m_keys = &keys;
    m_gameDir = gameDir;
    m_actionHost = std::make_unique<CoreActionHost>(*this, m_platform, keys, m_menu);
    m_actions = std::make_unique<CPlayerActions>(keys, *m_actionHost, m_actionState);
    m_parts.inputDispatch = [this] { m_actions->InputDispatch(); };
    m_parts.wheelAction = [this](uint32_t word) { m_actions->WheelAction(word); };
    m_parts.hover = [this] { m_actions->Hover(); };

    // The save folder (its failure is shown and start-up goes on).
    MakeSaveFolder(m_platform, m_gameDir);

    // System initialisation. The desktop check stands for the palette-mode check: a desktop of
    // 8 bits per pixel cannot show the game's pictures.
    if (m_platform.video().DesktopBitsPerPixel() == 8) {
        m_platform.boxes().Show(Sjis("中止"), Sjis("65536色以上のカラーモードでお楽しみ下さい。"),
                                platform::BoxButtons::Ok, platform::BoxIcon::None);
        return false;
    }
    m_frame.stepFlag = 0;

    // Engine initialisation. The archives come first: a missing one is no error, its lookups
    // just find nothing.
    m_resources.OpenArchives(m_gameDir);

    // The sound manager with its feeders, after the archives (sound stays unavailable for the
    // run when it fails).
    m_soundHost = std::make_unique<CoreSoundHost>(m_scene);
    m_sound = std::make_unique<SoundSystem>(m_platform, m_frame, m_gameDir, m_soundHost.get());
    m_sound->UseArchives(m_resources);
    m_sound->manager.InitSound();

    // The four screens (the front one black and current); the window stays hidden until
    // start-up has finished. A screen that could not be made was reported and start-up goes on,
    // as the engine always has.
    m_screens = std::make_unique<VirtualScreens>(m_platform, vectorFlag);
    m_screens->Create();

    m_window->Show(false);

    m_resources.buffers.Allocate();
    m_pictures = std::make_unique<PictureLoader>(m_platform, m_resources, m_gameDir);
    CreateScene();
    CreateEffects();

    m_keys->Mouse().SetEnabled(false);

    // The script engine: the global variables and read marks, the predefined variables, save
    // and load off until the scenario start step, the start script, then "%Mode01".
    WireScriptEngine(*m_script, m_platform, m_resources, m_gameDir, m_scriptWiring);
    // The layers above the script engine take their commands.
    m_scene->RegisterCommands(m_script->Registry());
    m_effects->RegisterCommands(m_script->Registry());
    RegisterSoundCommands(m_script->Registry(), m_sound->channels);
    // The message text: its renderer, the screen font, the text statements and commands, and
    // the player actions' text side.
    WireText(m_text, m_platform, *m_script, *m_scene, *m_screens, m_sound.get(), m_parts);
    WireActionsToText(*m_actionHost, *m_text.text, [this](int choice) {
        const ChoiceTable& t = m_script->Choices();
        return choice >= 0 && choice < kMaxChoices ? t.records[choice].text : std::string();
    });
    m_actionHost->text.drawBacklogPage = [this](int first, int hovered) {
        if (first >= 0) m_text.host->DrawBacklogPage(size_t(first), hovered);
    };
    m_script->titleText = Sjis("ミルテア体験版");
    m_script->RegisterPredefined();
    m_script->saveEnabled = m_script->loadEnabled = 0;
    m_script->StartScenario();
    m_script->HostHooks().checkSkipToChoice = [this](bool on) { m_menu.Check(kMenuSkipToChoice, on); };
    m_actionHost->playMode = [this] { return m_script->playMode; };
    m_actionHost->setResult = [this](int v) { m_script->SetRegInt(v); };
    m_actionHost->choices = &m_script->Choices();
    m_actionHost->choiceWindow = [this] { return m_script->Registry().ChoiceWindow(); };
    m_actionHost->standInWindow = [this] {
        return m_script->Registry().ChoiceWindow() == &m_scriptWiring.plainWindow;
    };
    m_modeValue = 1;
    m_script->DeclareModeGlobal(m_modeValue);
    m_quit = false;
    m_initialised = true;
    return true;
}

void CQorBase::CreateScene() {
    SceneLinks links;
    links.platform = &m_platform;
    links.screens = m_screens.get();
    links.frame = &m_frame;
    links.division = m_tables.division.data();
    links.ops = &m_script->Operations();
    links.scenePending = &m_script->scenePending;
    links.faded = &m_script->faded;
    links.textAdvanceMode = &m_frame.textAdvanceMode;
    m_scene = std::make_unique<Scene>(links);
    // The channels give the scene the current voice's lip-sync timing.
    m_scene->SetLipSync(&m_sound->channels);
    SceneHost& h = m_scene->Host();
    h.loadPicture = [this](Picture& pic, std::string_view name, int mode, bool mono, bool expand8) {
        return m_pictures->LoadPicture(pic, name, m_resources.pictures, mode, mono, expand8) == 1;
    };
    h.loadPlainPicture = [this](Picture& pic, std::string_view name) {
        // The bitmap export reads ".abm", then ".bmp", never the packed form.
        const bool hasExtension = name.find('.') != std::string_view::npos;
        for (const char* ext : {".abm", ".bmp"}) {
            const std::string file = std::string(name) + (hasExtension ? "" : ext);
            if (auto data = m_pictures->LoadWholeFile(file)) {
                if (DecodePicture(*data, pic) == DecodeStatus::Ok) return true;
                ShowMessage(m_platform, Sjis("ファイルリードエラー"),
                            Sjis("不正なグラフィック指定：") + file);
                return false;
            }
            if (hasExtension) break;
        }
        ShowMessage(m_platform, Sjis("ファイルオープンエラー"),
                    Sjis("不正なグラフィック指定：") + std::string(name));
        return false;
    };
    h.saveFolder = [this] {
        return MakeSaveFolder(m_platform, m_gameDir, "bmp") ? SaveFolderPath(m_gameDir, "bmp")
                                                            : std::string();
    };
    h.pump = [this] { return FrameLoopPass() != 0 && !m_parts.closing(); };
    h.advanceInput = [this] { return m_keys->IsPressed(key::kDecide) != 0; };
    h.mousePosition = [this] {
        const Point p = m_actionHost->CursorScene();
        return Point2{p.x, p.y};
    };
    h.mouseHeld = [this] { return m_keys->DecideHeld(); };
    // "wbl"(0) opens the backlog as an upward turn of the wheel does.
    h.openBacklog = [this] {
        if (m_actions) m_actions->WheelAction(uint32_t{120} << 16);
    };
    h.markCgSeen = [this](std::string_view name) {
        // The album finds a seen picture by the global integer named after it.
        NamedValueList& globals = m_script->Globals();
        if (NamedValue* v = globals.Find(name)) v->SetInt(1);
        else globals.AppendInt(name, 1);
        SaveGlobals(m_platform, m_gameDir, globals);
    };
    h.enableSaveLoad = [this](bool on) {
        if (m_script->playMode == 0) m_script->saveEnabled = m_script->loadEnabled = on ? 1 : 0;
    };
    h.leavingScenario = [this] { return m_frame.stepStopRequest != 0; };
    m_script->Registry().AddScenarioStartListener([this] { m_scene->ResetForScenario(); });
    m_parts.renderScene = [this] { m_scene->Update(); };
    m_actionHost->scene = m_scene.get();
}

void CQorBase::CreateEffects() {
    EffectsLinks l;
    l.scene = m_scene.get();
    l.screens = m_screens.get();
    l.platform = &m_platform;
    l.frame = &m_frame;
    l.vectorFlag = m_screens->VectorFlag();
    l.monoMode = &m_pictures->monoMode;
    l.ops = &m_script->Operations();
    l.textAdvanceMode = &m_frame.textAdvanceMode;
    l.scenePending = &m_script->scenePending;
    l.faded = &m_script->faded;
    l.loadMask = [this](std::string_view name, std::vector<uint8_t>& plane) {
        Picture mask;
        if (m_pictures->LoadPicture(mask, name, m_resources.pictures, kLoadModeMask, 0, 0) != 1)
            return false;
        const size_t n = static_cast<size_t>(kScreenWidth) * kScreenHeight;
        if (mask.kind != kKindIndexed || mask.pixels.size() < n) return false;
        plane.assign(mask.pixels.begin(), mask.pixels.begin() + n);
        return true;
    };
    l.loadFilter = [this](std::string_view name, CBuffer& out) {
        const auto file = m_pictures->LoadWholeFile(std::string(name) + ".abm");
        return file && !file->empty() && DecodeRunLengthPicture(*file, out, m_screens->VectorFlag());
    };
    l.errorBox = [this](std::string_view text) { ShowErrorBox(m_platform, text); };
    m_effects = std::make_unique<EffectsLayer>(l);
    m_effects->Attach();
    m_script->Registry().AddBackTitleListener([this] { m_effects->ResetForTitle(); });
}

int CQorBase::RunModalStep(const std::function<int()>& mode) {
    if (m_modalGuard) return 2;
    m_modalGuard = 1;
    const int answer = mode();
    m_modalGuard = 0;
    return answer;
}

intptr_t CQorBase::QuitConfirmation() {
    if (m_confirming) return 1;
    m_confirming = true;
    int answer = RunModalStep([this] { return confirmMode ? confirmMode(0) : -1; });
    if (answer == -1) {
        answer = m_platform.boxes().Show(Sjis("確認"), Sjis("終了してもよろしいですか？"),
                                         platform::BoxButtons::OkCancel,
                                         platform::BoxIcon::None) == platform::BoxAnswer::Ok
                     ? 1
                     : 0;
    }
    intptr_t result = 1;
    if (answer == 1) {
        m_setAppState(AppState::Closing);
        m_window->Destroy();
        result = 0;
    }
    m_confirming = false;
    return result;
}

void CQorBase::ShowWholeScreen() {
    if (m_screens) m_screens->ShowRect(0, 0, kScreenWidth - 1, kScreenHeight - 1, 0, 0);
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
            return QuitConfirmation();
        case Msg::SoundEnd:
            if (m_sound)
                m_sound->channels.OnSoundEnd(static_cast<int>(m.wParam),
                                             static_cast<uint32_t>(m.lParam));
            return 0;
        default:
            return 0;
    }
}

void CQorBase::ProcessPendingPlatformWork() {
    m_platform.video().PumpEvents(m_platform.input(), m_platform.queue());
    m_keys->ApplyGlide();
}

int CQorBase::FrameLoopPass() {
    ProcessPendingPlatformWork();
    if (auto msg = m_platform.queue().Take()) {
        if (msg->msg == Msg::Quit) m_quit = true;
        else m_window->Send(*msg);
    }
    platform::IClock& clock = m_platform.clock();
    const uint32_t now = clock.NowMs();
    clock.SleepMs(PassSleepMs(m_platform.video().IsActive(), now, m_lastFrameTime));
    m_lastFrameTime = clock.NowMs();
    // The headless runner's --until and --until-stop end the run as the program's own close
    // would, without asking.
    if (m_platform.RunOver() && m_window->Exists()) {
        m_setAppState(AppState::Closing);
        m_window->Destroy();
    }
    return m_quit ? 0 : 1;
}

void CQorBase::FrameUpdate() {
    RunFrameUpdate(m_frame, m_parts, m_platform.clock());
    if (m_sound) m_sound->channels.SoundFrameStep();
}

void CQorBase::RunFrameLoop() {
    // First-frame preparation: the window skin the text is shown with, and the picture starts
    // on screen.
    LoadWindowSkin(m_text, *m_scene, *m_pictures, m_platform);
    ShowWholeScreen();
    while (FrameLoopPass()) {
        if (m_parts.inputDispatch) m_parts.inputDispatch();
        FrameUpdate();
        m_screens->PresentFrame();
    }
    CoreShutdown();
}

void CQorBase::CoreShutdown() {
    if (!m_initialised) return;
    m_initialised = false;
    SaveScriptReadMarks(*m_script, m_platform, m_gameDir);
    SaveGlobals(m_platform, m_gameDir, m_script->Globals());
    // The sound manager first: its feeders are joined before anything they use goes away.
    if (m_sound) m_sound->manager.ReleaseSound();
    m_sound.reset();
    m_platform.queue().Post({Msg::Quit});
}

}  // namespace qor
