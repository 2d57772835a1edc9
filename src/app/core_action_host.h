// The engine core's side of the player actions: the wait state, the frame loop, the cursor, the
// message queue and the menu model, and the scene, text and sound layers as far as they exist.
#pragma once

#include <functional>

#include "input/action_host.h"
#include "input/key_manager.h"
#include "platform/platform.h"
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

    Point CursorScene() override { return m_keys.CursorPoint(); }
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

    // No scene layer yet: no windows, choices, buttons or backlog entries.
    int WindowCount() override { return 0; }
    int CurrentWindow() override { return -1; }
    int WindowShown(int) override { return shown::kOff; }
    Point WindowPos(int) override { return {}; }
    void RedrawSceneWithWindows() override {}
    void RedrawSceneWithoutWindows() override {}
    void SetWindowShown(int, int) override {}
    void ShowWholeScreen() override;
    int WindowButtonCount(int) override { return 0; }
    WindowButtonInfo WindowButton(int, int) override { return {}; }
    void SetWindowButtonPressed(int, int, int) override {}
    void DrawWindowButton(int, int, int, bool) override {}
    void DrawWindowButtonPicture(int, int, bool) override {}
    void ShowCollectedAreas() override {}
    bool ClickMarkDrawn(int) override { return false; }
    void EraseClickMark(int) override {}
    void ClearPage(int) override {}
    void EndPageWait() override {}
    void ClearNameLabel() override {}
    void RedrawCurrentWindow() override {}
    int ChoiceCount() override { return 0; }
    int HighlightedChoice() override { return -1; }
    void SetHighlightedChoice(int) override {}
    ButtonRect ChoiceRect(int) override { return {}; }
    void RedrawChoice(int) override {}
    void FinishChoice(int) override {}
    int ScriptButtonCount() override { return 0; }
    ScriptButtonInfo ScriptButton(int) override { return {}; }
    void SetScriptButtonState(int, int) override {}
    int CancelValue() override { return -1; }
    int BacklogCount() override { return 0; }
    BacklogEntryInfo BacklogEntry(int) override { return {}; }
    void DrawBacklogPage(int, int) override {}
    ButtonRect BacklogButton(int) override { return {}; }
    void DrawBacklogButton(int, int) override {}
    void PlayBacklogVoice(int) override {}
    void StopBacklogVoice() override {}

    // No sound layer yet.
    bool StopVoiceOnClick() override { return false; }
    void StopVoice() override {}
    bool EffectWaitMode() override { return false; }
    bool EffectPlaying() override { return false; }
    void StopEffect() override {}
    void StopMovie() override {}

private:
    CQorBase& m_core;
    platform::Platform& m_platform;
    CKeyManager& m_keys;
    MenuModel& m_menu;
};

}  // namespace qor
