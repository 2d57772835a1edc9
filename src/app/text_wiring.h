// Connects the message text to the script engine, the scene, the screens and the sound layer:
// the text host, the text statements and commands, the choice window and the frame's typing.
#pragma once

#include <memory>
#include <string>

#include "app/frame_update.h"
#include "graphics/picture_loader.h"
#include "scene/scene.h"
#include "graphics/virtual_screen.h"
#include "platform/glyph_rasteriser.h"
#include "platform/platform.h"
#include "script/script_engine.h"
#include "sound/sound_system.h"
#include "text/anti_font.h"
#include "text/message_text.h"

namespace qor {

// The player's settings the text reads (the settings file fills them; these are its defaults).
struct TextPlayerSettings {
    bool skipReadOnly = true;
    bool autoAdvance = false;
    bool advanceAtVoiceEnd = false;
    ITextHost::AutoWaits autoWaits{50, 1, 0};
};

// The cell pictures the text is drawn over: "msgcell1.bmp" under the highlighted choice,
// "namecell1.bmp" under the name label; each with whether it loaded.
struct WindowCells {
    Picture message, name;
    bool messageLoaded = false, nameLoaded = false;
};

class EngineTextHost final : public ITextHost, public ISceneText {
  public:
    EngineTextHost(platform::Platform& platform, ScriptEngine& script, Scene& scene,
                   VirtualScreens& screens, SoundSystem* sound, CAntiFont& font,
                   const TextPlayerSettings& settings, WindowCells& cells)
        : m_platform(platform),
          m_script(script),
          m_scene(scene),
          m_screens(screens),
          m_sound(sound),
          m_font(font),
          m_settings(settings),
          m_cells(cells) {}

    void SetText(CMessageText* text) { m_text = text; }
    // Remembered so that the backlog page can be drawn again after the scene was recomposed.
    void DrawBacklogPage(size_t first, int hovered);

    // ITextHost
    std::optional<std::string> StringVariable(std::string_view name) override;
    std::optional<int32_t> IntVariable(std::string_view name, bool contextFirst) override;
    bool NextLineEmpty() override;
    bool CurrentLineRead() override { return m_script.IsRead(); }
    void MarkCurrentLineRead() override { m_script.MarkRead(); }
    int PlayMode() override { return m_script.playMode; }
    void SetSaveLoadEnabled(bool enabled) override;
    void SetCurrentOperation(int kind) override;
    bool ReadColouring() override { return m_script.readColouring != 0; }
    bool SkipReadOnly() override { return m_settings.skipReadOnly; }
    void StopSkipToChoice() override;
    AutoWaits AutoAdvanceWaits() override { return m_settings.autoWaits; }
    int WindowCount() override { return int(m_scene.Tables().windows.size()); }
    TextWindow* Window(int index) override { return Record(index); }
    TextWindow* BacklogWindow() override { return &m_scene.Tables().backlog.window; }
    int CurrentWindowIndex() override { return m_scene.Tables().currentWindow; }
    void SetCurrentWindowIndex(int index) override { m_scene.Tables().currentWindow = index; }
    void DrawWindow(int index) override;
    void ClearWindowText(int index) override;
    void PlaceClickIcon(int index, int x, int y) override;
    void PlacePageIcon(int index, int x, int y) override;
    void RedrawWholeScreen() override;
    bool ChoiceShown() override;
    void RestoreArea(int x, int y, int width, int height) override;
    void DrawChoiceCell(int x, int y, int width, int height) override;
    Area DrawNameCell(int window, int x, int y) override;
    Area DrawNamePlate(int window) override;
    void HideNamePlate(int window) override;
    const CBuffer& FrontScreen() override { return m_screens.front; }
    void ShowRect(int x, int y, int width, int height) override;
    std::optional<std::string> VoiceTag(std::string_view name) override;
    void DebugMessage(std::string_view textSjis) override;

    // ISceneText
    void DrawButtonLabel(const CBuffer& target, int x, int y, std::string_view sjis) override;
    int FontHeight() override;
    void RedrawWindowText() override;
    void RedrawPlayerScreen() override;
    bool NameShown() override;
    void WindowCleared(int index) override;

  private:
    MessageWindow* Record(int index);

    platform::Platform& m_platform;
    ScriptEngine& m_script;
    Scene& m_scene;
    VirtualScreens& m_screens;
    SoundSystem* m_sound;
    CAntiFont& m_font;
    const TextPlayerSettings& m_settings;
    WindowCells& m_cells;
    CMessageText* m_text = nullptr;
    size_t m_backlogFirst = 0;
    int m_backlogHovered = -1;
};

// The text subsystem's program-wide state, owned by the engine core.
struct TextSystem {
    std::unique_ptr<platform::IGlyphRasteriser> rasteriser;
    std::unique_ptr<CAntiFont> font;
    ScreenFont screen;
    TextPlayerSettings settings;
    WindowCells cells;
    std::unique_ptr<EngineTextHost> host;
    std::unique_ptr<CMessageText> text;
};

// Makes the renderer and the screen font, and registers the text statements, "fnt",
// "clrbacklog", the choice window, the page turns and the per-frame typing.
void WireText(TextSystem& text, platform::Platform& platform, ScriptEngine& script, Scene& scene,
              VirtualScreens& screens, SoundSystem* sound, FrameParts& parts);

// Loads the window skin the text is shown with, once before the first frame: the name plate
// "namewnd1.abm" into the scene and the two cell pictures. A picture that is missing or cannot
// be used is reported ("メッセージ") and left out: no plate, or text over the plain window.
void LoadWindowSkin(TextSystem& text, Scene& scene, PictureLoader& pictures,
                    platform::Platform& platform);

}  // namespace qor
