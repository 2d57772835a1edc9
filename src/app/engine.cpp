// The engine's construction, its start-up order and its shutdown.
#include "app/engine.h"

#include "app/menu_commands.h"
#include "app/qor_base.h"
#include "app/save_folder.h"
#include "app/window.h"
#include "graphics/blit.h"
#include "persistence/global_files.h"
#include "platform/error_box.h"
#include "platform/text_codec.h"
#include "sound/sound_commands.h"

namespace qor {

Engine::Engine(platform::Platform& platform, CQorBase& core, CWindow& window, CKeyManager& keys,
               CDisplayDevice& device, std::string gameDir, const int* vectorFlag)
    : platform(platform),
      core(core),
      window(window),
      keys(keys),
      gameDir(std::move(gameDir)),
      screens(platform, vectorFlag),
      scene(SceneLinks{platform, screens, frame, script.Operations(), tables.division.data(),
                       script.sceneFlags},
            sceneHost, sceneText, sceneEffects, sound.channels),
      effects(EffectsLinks{scene, screens, platform, frame, script.Operations(), script.sceneFlags,
                           pictures.monoMode, settings.effectsOff},
              effectsHost),
      rasteriser(platform::CreateFontRasteriser()),
      font(*rasteriser, platform.boxes()),
      text(textHost, frame, platform.clock(), platform.trace(), font, screenFont),
      display(*this, platform, device) {}

Engine::~Engine() {
    // The feeders and the sounds' ends reach the scene and the text: they stop first.
    sound.manager.ReleaseSound();
}

bool Engine::Start() {
    // The save folder (its failure is shown and start-up goes on).
    MakeSaveFolder(platform, gameDir);

    // System initialisation. The desktop check stands for the palette-mode check: a desktop of
    // 8 bits per pixel cannot show the game's pictures.
    if (platform.video().DesktopBitsPerPixel() == 8) {
        platform.boxes().Show(Sjis("中止"), Sjis("65536色以上のカラーモードでお楽しみ下さい。"),
                              platform::BoxButtons::Ok, platform::BoxIcon::None);
        return false;
    }
    frame.stepFlag = 0;
    // The settings, before the sound starts with them.
    LoadSystemSettings(platform, gameDir, settings);
    ApplySettings();

    // Engine initialisation. The archives come first: a missing one is no error, its lookups
    // just find nothing.
    resources.OpenArchives(gameDir);

    // The sound manager with its feeders, after the archives (sound stays unavailable for the
    // run when it fails).
    sound.UseArchives(resources);
    sound.manager.InitSound();

    // The four screens (the front one black and current); the window stays hidden until
    // start-up has finished. A screen that could not be made was reported and start-up goes on,
    // as the engine always has.
    screens.Create();
    window.Show(false);
    display.ApplyAtStart();
    if (!modeScreen.Create(kVsWidth, kVsHeight, screens.VectorFlag())) {
        ShowErrorBox(platform, Sjis("各モードのセカンダリサーフェース生成に失敗しました"));
        return false;
    }

    resources.buffers.Allocate();
    effects.Attach();
    scene.SetOperationHandler(kOpLoadFade, [this](Operation& op) { return StepLoadFade(op); });
    keys.Mouse().SetEnabled(settings.cursorMovement != 0);

    // The script engine: the global variables and read marks, the commands of every layer, the
    // screen font, the predefined variables, save and load off until the scenario start step,
    // the start script, then "%Mode01".
    LoadGlobals(platform, gameDir, script.Globals());
    LoadReadMarks(platform, gameDir, script.ReadMarks());
    script.ResetReadMarkCache();
    RegisterCommands();
    font.Init();
    const TextState& s = text.State();
    text.Fnt(s.fontSize, s.textColour, 0, 0);
    SetUpMenu(*this);
    PublishMenu();
    script.titleText = Sjis("ミルテア体験版");
    script.RegisterPredefined();
    script.saveEnabled = script.loadEnabled = 0;
    script.StartScenario();
    m_startFellBack = script.OnFallbackScript();
    script.DeclareModeGlobal(1);
    m_started = true;
    return true;
}

void Engine::ReportIfNothingToPlay() {
    if (!m_startFellBack || m_nothingToPlay || !script.Stopped()) return;
    m_nothingToPlay = true;
    std::string text =
        Sjis("開始スクリプト「START」を読み込めなかったため、再生できるものがありません。\n");
    // A start script that is nowhere to be found may have been in the script archive.
    if (!resources.scrArc.IsOpen() &&
        ReadScriptFile(gameDir, resources, "START").status == ScriptFileStatus::Missing)
        text += ArchiveProblem(gameDir, "スクリプトアーカイブ", kScriptArchive) + "\n";
    ShowMessage(platform, Sjis("エラー"), text + Sjis("ウィンドウを閉じると終了します。"));
}

namespace {

// The settings the sound and the text keep copies of, each handed to `copy(layer, setting)`.
template <class Copy>
void EachLayerSetting(SystemSettings& s, SoundSettings& so, TextState& t, Copy copy) {
    copy(so.musicOn, s.musicOn);
    copy(so.voiceOn, s.voiceOn);
    copy(so.effectOn, s.effectOn);
    copy(so.musicVolume, s.musicVolume);
    copy(so.voiceVolume, s.voiceVolume);
    copy(so.effectVolume, s.effectVolume);
    copy(so.fadeMusic, s.fadeMusic);
    copy(so.lowerMusicDuringVoice, s.lowerMusicDuringVoice);
    copy(so.stopVoiceOnClick, s.stopVoiceOnClick);
    copy(so.voiceGroups, s.voiceGroups);
    copy(so.characterVolume, s.characterVolume);
    copy(so.characterOn, s.characterOn);
    copy(t.speedLevel, s.textSpeed);
    copy(t.antiAlias, s.antiAlias);
    copy(t.fontSize, s.fontSize);
    copy(t.faceName, s.faceName);
}

}  // namespace

void Engine::ApplySettings() {
    EachLayerSetting(settings, sound.settings, text.State(), [](auto& layer, const auto& setting) {
        layer = static_cast<std::remove_reference_t<decltype(layer)>>(setting);
    });
}

void Engine::CollectSettings() {
    EachLayerSetting(settings, sound.settings, text.State(), [](const auto& layer, auto& setting) {
        setting = static_cast<std::remove_reference_t<decltype(setting)>>(layer);
    });
}

void Engine::RegisterCommands() {
    CommandRegistry& r = script.Registry();
    scene.RegisterCommands(r);
    effects.RegisterCommands(r);
    RegisterSoundCommands(r, sound.channels);
    r.Register(cmd::fnt, [this](const ArgumentSlots& a) {
        text.Fnt(a.Int(0), COLORREF(a.Int(1)), a.Int(2), COLORREF(a.Int(3)));
    });
    r.Register(cmd::clrbacklog, [this](const ArgumentSlots&) { text.ClearBacklog(); });
    r.Register(cmd::float_, [this](const ArgumentSlots& a) {
        switch (a.Int(0)) {
            case 1:
                OpenSaveScreen();
                break;
            case 2:
                OpenLoadScreen();
                break;
            case 11:
                OpenDocument(a.Str(1));
                break;
            case 7:
                QuickSave();
                break;
            case 8:
                QuickLoad();
                break;
            default:
                break;
        }
    });
}

void Engine::PrepareFirstFrame() {
    LoadWindowSkin(cells, scene, pictures, platform);
}

void Engine::Shutdown() {
    if (!m_started) return;
    m_started = false;
    SaveReadMarks();
    SaveGlobals();
    CollectSettings();
    SaveSystemSettings(platform, gameDir, settings);
    // The sound manager first: its feeders are joined before anything they use goes away.
    sound.manager.ReleaseSound();
}

void Engine::SaveReadMarks() {
    script.MarkRead();
    qor::SaveReadMarks(platform, gameDir, script.ReadMarks());
}

void Engine::SaveGlobals() {
    qor::SaveGlobals(platform, gameDir, script.Globals());
}

void Engine::PublishMenu() {
    if (menu.Revision() == m_publishedMenu) return;
    m_publishedMenu = menu.Revision();
    platform.video().SetMenuBar(menu.Bar());
}

bool Engine::Pump() {
    return core.FrameLoopPass() != 0 && !core.Closing();
}

void Engine::EnableSaveLoad(bool enabled) {
    if (script.playMode == 0) script.saveEnabled = script.loadEnabled = enabled ? 1 : 0;
}

void Engine::RedrawCurrentWindow() {
    MessageWindow* cur = scene.Tables().Current();
    if (!cur || cur->state != kWindowShown) return;
    // Drawn afresh over the scene without windows, so that nothing of it (a translucent frame or
    // plate, the anti-aliased text) is drawn twice over itself.
    const PictureObject& plate = scene.NamePlate();
    const int plateTop = cur->y - kNamePlateRise;
    if (plate.Shows())
        CopyRect(screens.scene, screens.front, cur->x, plateTop, cur->x + plate.width - 1,
                 plateTop + plate.height - 1, cur->x, plateTop);
    scene.DrawWindow(*cur, screens.scene, screens.front);
    sceneText.RedrawWindowText();
}

}  // namespace qor
