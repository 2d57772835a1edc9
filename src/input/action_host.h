// What the player actions need from the rest of the engine: the scenario's wait state, the message
// windows, choices, script buttons and backlog the scene and text layers keep, sound, menus and the
// frame loop. The engine core implements it; tests implement it with plain tables.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/geometry.h"
#include "input/mouse_glide.h"
#include "script/states.h"

namespace qor {

inline constexpr int kButtonDisabled = 3;
inline constexpr uint32_t kWheelBack = 0x10000u, kWheelForward = 0xFFFF0000u;

// A button's picture: a strip of frames stacked top to bottom.
struct ButtonRect {
    Rect strip;
    int frameCount = 1;  // frames stacked in the strip (frame count minus one, plus one)
    int FrameHeight() const { return frameCount > 0 ? strip.height / frameCount : strip.height; }
    // Where one frame shows: the top of the strip, a frame high.
    Rect Frame() const { return {strip.x, strip.y, strip.width, FrameHeight()}; }
};

struct WindowButtonInfo {
    ButtonRect rect;  // relative to its window
    int state = 0;    // kButtonDisabled: skipped
    int pressed = 0;  // 2 while pressed
    std::string name;
};

struct ScriptButtonInfo {
    ButtonRect rect;  // scene coordinates
    int state = 0;    // 0 normal, 1 under the cursor, 2 pressed, 3 disabled
};

struct BacklogEntryInfo {
    Rect place;               // on the backlog page
    std::string voice;        // the voice file the line played; empty: none
    bool closesPage = false;  // its text ends with a page end
};

class IActionHost {
  public:
    virtual ~IActionHost() = default;

    // Scenario.
    virtual uint32_t WaitState() = 0;
    virtual void SetWaitState(uint32_t state) = 0;
    virtual int PlayMode() = 0;
    virtual int TextAdvanceMode() = 0;
    virtual void SetTextAdvanceMode(int mode) = 0;
    virtual void SetResult(int value) = 0;  // the result variable "reg"

    // Frame loop: one pass (0 once the program quits) and one frame update; the pump-wait.
    virtual int FrameLoopPass() = 0;
    virtual void FrameUpdate() = 0;
    virtual void PumpWait(int times) = 0;
    virtual void PostWheel(uint32_t word) = 0;
    virtual void PostCommand(int id) = 0;
    virtual void DebugMessage(std::string_view sjisText) = 0;

    // Cursor, in scene coordinates (the 800x600 picture, also when it is shown scaled).
    virtual Point CursorScene() = 0;
    virtual void WarpCursor(Point scene) = 0;
    virtual void GlideCursor(Point scene) = 0;  // only moves when the cursor-movement option is on

    // Menus and program modes.
    virtual void CheckMenuItem(int id, bool checked) = 0;
    virtual void SetBacklogMenuState(bool inBacklog) = 0;  // title item kept grey, item 113 grey
    virtual bool OpenSaveScreen() = 0;                     // true when it was opened
    virtual bool OpenLoadScreen() = 0;                     // true when it loaded a game
    virtual void QuickSave() = 0;
    virtual bool QuickLoad() = 0;  // true when it loaded a game
    virtual bool WindowActive() = 0;
    virtual bool FullScreen() = 0;
    virtual void ShowMenuBar(bool shown) = 0;

    // Message windows.
    virtual int WindowCount() = 0;
    virtual int CurrentWindow() = 0;  // -1: none
    virtual int WindowShown(int w) = 0;
    virtual Point WindowPos(int w) = 0;
    // Redraws the scene with the shown windows, or without any window; the caller shows it.
    virtual void RedrawSceneWithWindows() = 0;
    virtual void RedrawSceneWithoutWindows() = 0;
    virtual void SetWindowShown(int w, int state) = 0;
    virtual void ShowWholeScreen() = 0;
    virtual int WindowButtonCount(int w) = 0;
    virtual WindowButtonInfo WindowButton(int w, int b) = 0;
    virtual void SetWindowButtonPressed(int w, int b, int mark) = 0;
    // Draws a frame of a window button; `showNow` presents its rectangle at once, otherwise the
    // area is collected for ShowCollectedAreas.
    virtual void DrawWindowButton(int w, int b, int frame, bool showNow) = 0;
    virtual void DrawWindowButtonPicture(int w, int b, bool drawn) = 0;
    virtual void ShowCollectedAreas() = 0;
    virtual bool ClickMarkDrawn(int w) = 0;
    virtual void EraseClickMark(int w) = 0;  // restores the area and the text, shows it
    // Clears the page after a page-end click: text position home, counters, text area, page text,
    // command buffer positions, step flag, name label.
    virtual void ClearPage(int w) = 0;
    // The text layer's bookkeeping that ends a page wait, and the name label.
    virtual void EndPageWait() = 0;
    virtual void ClearNameLabel() = 0;
    virtual void RedrawCurrentWindow() = 0;

    // Choices (rectangles relative to the current window).
    virtual int ChoiceCount() = 0;
    virtual int HighlightedChoice() = 0;
    virtual void SetHighlightedChoice(int index) = 0;
    virtual ButtonRect ChoiceRect(int index) = 0;
    virtual void RedrawChoice(int index) = 0;
    // Records the taken choice's text in the backlog (with a page end in play mode 2), clears the
    // text display's continuation flag, the choice table and the window, redraws the scene when
    // the windows were waiting for it, and runs the page bookkeeping.
    virtual void FinishChoice(int index) = 0;

    // Script buttons.
    virtual int ScriptButtonCount() = 0;
    virtual ScriptButtonInfo ScriptButton(int i) = 0;
    // Sets the state and draws that frame with the label, showing its rectangle.
    virtual void SetScriptButtonState(int i, int state) = 0;
    virtual int CancelValue() = 0;  // what cancel answers in a button wait ("rbtn"); -1: none

    // Backlog.
    virtual int BacklogCount() = 0;
    virtual BacklogEntryInfo BacklogEntry(int index) = 0;  // 0 is the oldest
    virtual void DrawBacklogPage(int first, int hovered) = 0;
    virtual ButtonRect BacklogButton(int k) = 0;
    virtual void DrawBacklogButton(int k, int frame) = 0;
    // A voice replayed from the backlog plays on the voice channel; leaving the backlog stops it.
    virtual void PlayBacklogVoice(std::string_view voice) = 0;
    virtual void StopBacklogVoice() = 0;

    // Sound and movie.
    virtual bool StopVoiceOnClick() = 0;  // the "クリック時音声を停止する" setting
    virtual void StopVoice() = 0;         // with its lip-sync stop request when it plays
    virtual bool EffectWaitMode() = 0;    // the sound-effect mode that waits for the effect's end
    virtual bool EffectPlaying() = 0;
    virtual void StopEffect() = 0;
    virtual void StopMovie() = 0;
};

}  // namespace qor
