// The player actions' host over the engine: the wait state, the frame loop, the cursor, the message
// queue and the menu model, and the scene's windows, buttons and backlog, the text and the sound.
#pragma once

#include <map>
#include <utility>

#include "input/action_host.h"
#include "input/mouse_glide.h"

namespace qor {
class Engine;
struct MessageWindow;
}  // namespace qor

namespace qor::adapters {

class ActionHost final : public IActionHost {
  public:
    explicit ActionHost(Engine& engine) : m_e(engine) {}

    // Where the 800x600 picture lies in the window: the display-mode switch sets it while the
    // scaled full-screen method shows the picture in the presenter's fit rectangle.
    PresenterArea presenter;

    uint32_t WaitState() override;
    void SetWaitState(uint32_t state) override;
    int PlayMode() override;
    int TextAdvanceMode() override;
    void SetTextAdvanceMode(int mode) override;
    void SetResult(int value) override;

    int FrameLoopPass() override;
    void FrameUpdate() override;
    void PumpWait(int times) override;
    void PostWheel(uint32_t word) override;
    void PostCommand(int id) override;
    void DebugMessage(std::string_view sjisText) override;

    Point CursorScene() override;
    void WarpCursor(Point scene) override;
    void GlideCursor(Point scene) override;

    void CheckMenuItem(int id, bool checked) override;
    void SetBacklogMenuState(bool inBacklog) override;
    bool OpenSaveScreen() override;
    bool OpenLoadScreen() override;
    void QuickSave() override;
    bool QuickLoad() override;
    bool WindowActive() override;
    bool FullScreen() override;
    void ShowMenuBar(bool shown) override;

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
    void ClearPage(int w) override;
    void EndPageWait() override;
    void ClearNameLabel() override;
    void RedrawCurrentWindow() override;
    int ChoiceCount() override;
    int HighlightedChoice() override;
    void SetHighlightedChoice(int index) override;
    ButtonRect ChoiceRect(int index) override;
    void RedrawChoice(int index) override;
    void FinishChoice(int index) override;
    int ScriptButtonCount() override;
    ScriptButtonInfo ScriptButton(int i) override;
    void SetScriptButtonState(int i, int state) override;
    // The number "rbtn" sets ("btnreset"(-1) clears it).
    int CancelValue() override;
    int BacklogCount() override;
    BacklogEntryInfo BacklogEntry(int i) override;
    void DrawBacklogPage(int first, int hovered) override;
    ButtonRect BacklogButton(int k) override;
    void DrawBacklogButton(int k, int frame) override;
    void PlayBacklogVoice(std::string_view voice) override;
    void StopBacklogVoice() override { StopVoice(); }

    bool StopVoiceOnClick() override;
    void StopVoice() override;
    bool EffectWaitMode() override;
    bool EffectPlaying() override;
    void StopEffect() override;
    // Movies come with the movie player.
    void StopMovie() override {}

  private:
    MessageWindow* Window(int w);
    // Window buttons drawn for a hover, shown together by ShowCollectedAreas.
    void Collect(Rect r);
    // Shows the part of r inside the picture at once.
    void Show(Rect r);

    Engine& m_e;
    std::map<std::pair<int, int>, int> m_pressed;  // window buttons' pressed marks
    Rect m_collected;
};

// True when a backlog entry's text ends a page (its last tag is a page end).
bool EndsBacklogPage(std::string_view text);

}  // namespace qor::adapters
