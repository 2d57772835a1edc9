// The engine core's side of the player actions: the wait state, the frame loop, the cursor, the
// message queue and the menu model, and the scene, text and sound layers as far as they exist.
#pragma once

#include <functional>
#include <map>
#include <utility>

#include "scene/scene.h"
#include "input/action_host.h"
#include "input/key_manager.h"
#include "platform/platform.h"
#include "script/choices.h"
#include "script/frame_control.h"
#include "app/menu_model.h"

namespace qor {

class CQorBase;

class CoreActionHost : public IActionHost {
public:
    CoreActionHost(CQorBase& core, platform::Platform& platform, CKeyManager& keys, MenuModel& menu)
        : m_core(core), m_platform(platform), m_keys(keys), m_menu(menu) {}

    // The play mode comes from the script engine once one is wired; 0 (its start value) before.
    std::function<int()> playMode;
    std::function<void(int)> setResult;
    // The scene whose windows, buttons and backlog buttons the actions work on; null before it
    // exists.
    Scene* scene = nullptr;
    // The text layer's side of the actions; each stays empty (does nothing, reports nothing) until
    // the text layer is wired.
    struct TextSide {
        std::function<void(int window)> clearPage;
        std::function<void()> endPageWait, clearNameLabel, redrawWindowText;
        std::function<void(int choice)> finishChoice;
        std::function<int()> backlogCount;
        std::function<BacklogEntryInfo(int entry)> backlogEntry;
        std::function<void(int first, int hovered)> drawBacklogPage;
    } text;
    // Where the 800x600 picture lies in the window: the display-mode switch sets it while the
    // scaled full-screen method shows the picture in the presenter's fit rectangle.
    PresenterArea presenter;
    // The script engine's choice table and the window that draws it; null before they are wired.
    ChoiceTable* choices = nullptr;
    std::function<IChoiceWindow*()> choiceWindow;
    // True while the script wiring's stand-in message window is the choice window (no text layer
    // wired yet): with no current scene window it is then window 0, shown at the origin, so that
    // choices can be taken.
    std::function<bool()> standInWindow;

    uint32_t WaitState() override;
    void SetWaitState(uint32_t state) override;
    int PlayMode() override { return playMode ? playMode() : 0; }
    int TextAdvanceMode() override;
    void SetTextAdvanceMode(int mode) override;
    void SetResult(int value) override {
        if (setResult) setResult(value);
    }

    int FrameLoopPass() override;
    void FrameUpdate() override;
    void PumpWait(int times) override;
    void PostWheel(uint32_t word) override;
    void PostCommand(int id) override;
    void DebugMessage(std::string_view sjisText) override;

    Point CursorScene() override { return ToScene(m_keys.CursorPoint(), presenter); }
    void WarpCursor(Point scene) override;
    void GlideCursor(Point scene) override;

    void CheckMenuItem(int id, bool checked) override { m_menu.Check(id, checked); }
    void SetBacklogMenuState(bool inBacklog) override {
        m_menu.keepTitleGrey = inBacklog;
        m_menu.Grey(kMenuBacklogItem, inBacklog);
    }
    // The save and load screens and the quick operations belong to the program modes, which
    // are not built yet: these actions show nothing.
    bool OpenSaveScreen() override { return false; }
    bool OpenLoadScreen() override { return false; }
    void QuickSave() override {}
    bool QuickLoad() override { return false; }
    bool WindowActive() override { return m_platform.video().IsActive(); }
    bool FullScreen() override { return false; }
    void ShowMenuBar(bool) override {}

    // Message windows, window buttons, script buttons and backlog buttons are the scene's.
    int WindowCount() override;
    int CurrentWindow() override;
    int WindowShown(int w) override;
    Point WindowPos(int w) override;
    void RedrawSceneWithWindows() override;
    void RedrawSceneWithoutWindows() override;
    void SetWindowShown(int w, int state) override;
    void ShowWholeScreen() override;
    int WindowButtonCount(int w) override;
    WindowButtonInfo WindowButton(int w, int b) override;
    void SetWindowButtonPressed(int w, int b, int mark) override { m_pressed[{w, b}] = mark; }
    void DrawWindowButton(int w, int b, int frame, bool showNow) override;
    void DrawWindowButtonPicture(int w, int b, bool drawn) override;
    void ShowCollectedAreas() override;
    // The click mark is the scene's click-wait icon, drawn by the update while the line waits.
    bool ClickMarkDrawn(int w) override;
    void EraseClickMark(int w) override;
    void ClearPage(int w) override {
        if (text.clearPage) text.clearPage(w);
    }
    void EndPageWait() override {
        if (text.endPageWait) text.endPageWait();
    }
    void ClearNameLabel() override {
        if (text.clearNameLabel) text.clearNameLabel();
    }
    void RedrawCurrentWindow() override;
    int ChoiceCount() override { return choices ? choices->count : 0; }
    int HighlightedChoice() override { return choices ? choices->highlighted : -1; }
    void SetHighlightedChoice(int index) override {
        if (choices) choices->highlighted = index;
    }
    ButtonRect ChoiceRect(int index) override;
    void RedrawChoice(int) override;
    void FinishChoice(int index) override;
    int ScriptButtonCount() override;
    ScriptButtonInfo ScriptButton(int i) override;
    void SetScriptButtonState(int i, int state) override;
    // The number "rbtn" sets ("btnreset"(-1) clears it).
    int CancelValue() override { return scene ? scene->Tables().clickedButton : -1; }
    int BacklogCount() override { return text.backlogCount ? text.backlogCount() : 0; }
    BacklogEntryInfo BacklogEntry(int i) override {
        return text.backlogEntry ? text.backlogEntry(i) : BacklogEntryInfo{};
    }
    void DrawBacklogPage(int first, int hovered) override {
        if (text.drawBacklogPage) text.drawBacklogPage(first, hovered);
    }
    ButtonRect BacklogButton(int k) override;
    void DrawBacklogButton(int k, int frame) override;
    void PlayBacklogVoice(std::string_view voice) override;
    void StopBacklogVoice() override { StopVoice(); }

    bool StopVoiceOnClick() override;
    void StopVoice() override;
    bool EffectWaitMode() override;
    bool EffectPlaying() override;
    void StopEffect() override;
    void StopMovie() override {}

private:
    // The stand-in window counts only while the scene has no current window of its own.
    bool StandIn() { return standInWindow && standInWindow() && !(scene && scene->Tables().Current()); }

    CQorBase& m_core;
    platform::Platform& m_platform;
    CKeyManager& m_keys;
    MenuModel& m_menu;
    std::map<std::pair<int, int>, int> m_pressed;  // window buttons' pressed marks
    int m_areaLeft = 0, m_areaTop = 0, m_areaRight = -1, m_areaBottom = -1;

    MessageWindow* Window(int w);
    void Collect(int x, int y, int width, int height);
    void Show(int x, int y, int width, int height);
};

}  // namespace qor
