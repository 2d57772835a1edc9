// A scene of plain tables behind the player actions, recording what they ask of the engine.
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "input/action_host.h"
#include "input/player_actions.h"
#include "platform/input_state.h"
#include "platform/platform.h"
#include "platform/text_codec.h"

namespace qortest {

using namespace qor;

// The fake host answers the player actions from public tables that a test fills in and changes,
// and writes many of their requests to a text log in call order. Input state is shared: the host
// reads and moves the same cursor that the key manager's platform holds, and a frame pass can let
// go of held keys. The rig ties platform, key manager, host and actions together, so a test sets
// tables and input, calls an action, then looks at the tables and the log.
struct FakeWindow {
    Point pos;
    int shown = kWindowShown;
    std::vector<WindowButtonInfo> buttons;
    bool clickMark = false;
};

// Setters change the tables at once, so later queries see the new values. Indices are not checked:
// a test must fill a table before an action asks for its entries.
class FakeHost : public IActionHost {
  public:
    // Only a reference is kept, so the input state must outlive the host.
    explicit FakeHost(platform::InputState& input) : m_input(input) {}

    // Scene tables.
    uint32_t wait = 0;
    int playMode = 1;
    int textAdvanceMode = kAdvanceNormal;
    // Stays at -100 until SetResult is called, which shows whether an action gave an answer.
    int result = -100;
    std::vector<FakeWindow> windows;
    int current = 0;
    std::vector<ButtonRect> choices;
    // Here -1 stands for no highlighted choice, while FinishChoice leaves 0.
    int highlighted = -1;
    std::vector<ScriptButtonInfo> buttons;
    int cancelValue = -1;
    std::vector<BacklogEntryInfo> backlog;
    // Five default rectangles exist from the start, so BacklogButton can be asked for 0 to 4
    // without any setup.
    std::vector<ButtonRect> backlogButtons = std::vector<ButtonRect>(5);
    bool effectWaitMode = false, effectPlaying = false, stopVoiceOnClick = false;
    bool checked106 = false;
    bool backlogMenu = false;
    bool saveOpens = true, loadLoads = false;
    // Passes of a hold before every key and button is let go.
    int passesBeforeRelease = 1;
    // Counts over the host's whole life and is not reset by a release. Once the limit is reached,
    // each further pass clears held input again, unless a test sets this back.
    int passes = 0;
    std::vector<std::string> log;

    // Matches a whole log entry, not a part of it, and tells nothing about how often or in what
    // order it was logged.
    bool Logged(const std::string& what) const {
        return std::find(log.begin(), log.end(), what) != log.end();
    }
    void Cursor(int x, int y) {
        m_input.cursorX = x;
        m_input.cursorY = y;
    }

    uint32_t WaitState() override { return wait; }
    void SetWaitState(uint32_t s) override { wait = s; }
    int PlayMode() override { return playMode; }
    int TextAdvanceMode() override { return textAdvanceMode; }
    void SetTextAdvanceMode(int mode) override { textAdvanceMode = mode; }
    void SetResult(int v) override { result = v; }

    int FrameLoopPass() override {
        // Ends loops that run frames until the player lets go. With a limit of 3, passes 1 and 2
        // keep the keys held and pass 3 clears them.
        if (++passes >= passesBeforeRelease) m_input.ClearHeld();
        return 1;
    }
    void FrameUpdate() override {}
    void PumpWait(int n) override { log.push_back("pump " + std::to_string(n)); }
    void PostWheel(uint32_t word) override {
        // Any word other than kWheelBack is logged as forward.
        log.push_back(word == kWheelBack ? "wheel back" : "wheel forward");
    }
    void PostCommand(int id) override { log.push_back("command " + std::to_string(id)); }
    void DebugMessage(std::string_view text) override {
        // Converted to UTF-8 so that the log can be compared with the text literals of the tests.
        log.push_back("debug " + qor::platform::SjisToUtf8(text));
    }

    Point CursorScene() override { return {m_input.cursorX, m_input.cursorY}; }
    // A warp moves the shared cursor at once, so the next CursorScene returns the new point. A
    // glide is only logged and leaves the cursor where it was.
    void WarpCursor(Point p) override {
        Cursor(p.x, p.y);
        log.push_back("warp " + std::to_string(p.x) + "," + std::to_string(p.y));
    }
    void GlideCursor(Point p) override {
        log.push_back("glide " + std::to_string(p.x) + "," + std::to_string(p.y));
    }

    void CheckMenuItem(int id, bool on) override {
        // Other menu ids are ignored, so checked106 follows this one item.
        if (id == kMenuSkipToChoice) checked106 = on;
    }
    void SetBacklogMenuState(bool in) override { backlogMenu = in; }
    bool OpenSaveScreen() override {
        // The attempt is logged whether or not it succeeds; saveOpens decides the answer, as
        // loadLoads does for both kinds of load.
        log.push_back("save screen");
        return saveOpens;
    }
    bool OpenLoadScreen() override {
        log.push_back("load screen");
        return loadLoads;
    }
    void QuickSave() override { log.push_back("quick save"); }
    bool QuickLoad() override {
        log.push_back("quick load");
        return loadLoads;
    }
    bool WindowActive() override { return true; }
    bool FullScreen() override { return false; }
    void ShowMenuBar(bool) override {}

    int WindowCount() override { return static_cast<int>(windows.size()); }
    // With no windows the default current of 0 is not below the count, so the result is -1 instead
    // of an index into an empty table.
    int CurrentWindow() override { return current < WindowCount() ? current : -1; }
    int WindowShown(int w) override { return windows[w].shown; }
    Point WindowPos(int w) override { return windows[w].pos; }
    void RedrawSceneWithWindows() override { log.push_back("scene with windows"); }
    void RedrawSceneWithoutWindows() override { log.push_back("scene without windows"); }
    void SetWindowShown(int w, int s) override { windows[w].shown = s; }
    void ShowWholeScreen() override { log.push_back("show screen"); }
    int WindowButtonCount(int w) override { return static_cast<int>(windows[w].buttons.size()); }
    WindowButtonInfo WindowButton(int w, int b) override { return windows[w].buttons[b]; }
    void SetWindowButtonPressed(int w, int b, int mark) override {
        windows[w].buttons[b].pressed = mark;
    }
    void DrawWindowButton(int, int b, int frame, bool) override {
        log.push_back("window button " + std::to_string(b) + " frame " + std::to_string(frame));
    }
    void DrawWindowButtonPicture(int, int, bool) override {}
    void ShowCollectedAreas() override {}
    bool ClickMarkDrawn(int w) override { return windows[w].clickMark; }
    void EraseClickMark(int w) override {
        windows[w].clickMark = false;
        log.push_back("erase click mark");
    }
    void ClearPage(int) override { log.push_back("clear page"); }
    void EndPageWait() override {
        // Clears the wait state as well as logging, so an action that reads it afterwards finds no
        // wait.
        wait = 0;
        log.push_back("end page wait");
    }
    void ClearNameLabel() override {}
    void RedrawCurrentWindow() override { log.push_back("redraw window"); }

    int ChoiceCount() override { return static_cast<int>(choices.size()); }
    int HighlightedChoice() override { return highlighted; }
    void SetHighlightedChoice(int i) override { highlighted = i; }
    ButtonRect ChoiceRect(int i) override { return choices[i]; }
    void RedrawChoice(int i) override { log.push_back("redraw choice " + std::to_string(i)); }
    void FinishChoice(int i) override {
        // The choices are gone after this call, so ChoiceCount returns 0 and ChoiceRect may not be
        // asked for the old ones.
        choices.clear();
        highlighted = 0;
        log.push_back("finish choice " + std::to_string(i));
    }

    int ScriptButtonCount() override { return static_cast<int>(buttons.size()); }
    ScriptButtonInfo ScriptButton(int i) override { return buttons[i]; }
    void SetScriptButtonState(int i, int s) override { buttons[i].state = s; }
    int CancelValue() override { return cancelValue; }

    int BacklogCount() override { return static_cast<int>(backlog.size()); }
    BacklogEntryInfo BacklogEntry(int i) override { return backlog[i]; }
    void DrawBacklogPage(int first, int hovered) override {
        log.push_back("page " + std::to_string(first) + " hover " + std::to_string(hovered));
    }
    ButtonRect BacklogButton(int k) override { return backlogButtons[k]; }
    void DrawBacklogButton(int, int) override {}
    void PlayBacklogVoice(std::string_view voice) override {
        log.push_back("voice " + std::string(voice));
    }
    void StopBacklogVoice() override {}

    bool StopVoiceOnClick() override { return stopVoiceOnClick; }
    void StopVoice() override { log.push_back("stop voice"); }
    bool EffectWaitMode() override { return effectWaitMode; }
    bool EffectPlaying() override { return effectPlaying; }
    void StopEffect() override {}
    void StopMovie() override { log.push_back("stop movie"); }

  private:
    platform::InputState& m_input;
};

// A headless platform, its key manager, a fake scene and the actions over them.
struct ActionRig {
    // Declared first because members are initialised in order of declaration: the key manager and
    // the host take references into the platform, and the actions need keys, host and state ready.
    std::unique_ptr<platform::Platform> platform = [] {
        platform::RunOptions o;
        o.headless = true;
        return platform::CreateHeadlessPlatform(o);
    }();
    CKeyManager keys{*platform};
    FakeHost host{platform->input()};
    PlayerActionState state;
    CPlayerActions actions{keys, host, state};

    ActionRig() {
        // One message window at (10, 420) with one button at (600, 140), 70 x 26 (three frames).
        FakeWindow w;
        w.pos = {10, 420};
        // The rectangle holds the height of the whole strip, 3 frames of 26 making 78, together
        // with the frame count.
        w.buttons.push_back({{600, 140, 70, 78, 3}, 0, 0, "calllog"});
        host.windows.push_back(w);
    }
    // Adds to what is already held. The keys stay down until FrameLoopPass reaches its limit or
    // the test clears them.
    void Hold(const std::vector<int>& scanCodes) {
        for (int c : scanCodes) platform->input().keys[c] = true;
    }
    void HoldButton(int button) { platform->input().buttons[button] = true; }
};

}  // namespace qortest
