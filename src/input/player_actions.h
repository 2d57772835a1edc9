// Player actions: what a key, a click or the wheel means in the scenario's current wait state.
#pragma once

#include <array>
#include <cstdint>

#include "input/action_host.h"
#include "input/key_manager.h"

namespace qor {

// The program-wide state of the player actions; the engine core owns it.
struct PlayerActionState {
    int backlogPos = -1;  // first entry of the shown backlog page; -1: backlog not shown
    uint32_t savedWait = 0;
    std::array<int, 5> backlogButtons{};
    int lastHovered = -1;
};

class CPlayerActions {
  public:
    CPlayerActions(CKeyManager& keys, IActionHost& host, PlayerActionState& state)
        : m_keys(keys), m_host(host), m_s(state) {}

    // Once per frame-loop pass, before the frame update.
    void InputDispatch() { Dispatch(false); }
    // Frame update, with the word of the last wheel message.
    void WheelAction(uint32_t wheelWord);
    void Hover();

    // Reached from the keys, the window buttons and the menu commands.
    void DecidePress();
    void DecideRelease(bool fromPlayer);
    void CancelRelease();
    void KeyAction(uint32_t key);
    void SkipNow();
    void SkipToChoiceToggle();

    // Backlog.
    void BacklogNewestOnEntry();
    void BacklogPageBack();
    void BacklogPageForward();
    void BacklogOldest();
    void BacklogNewest();
    void LeaveBacklog();
    bool BacklogShown() const { return m_s.backlogPos >= 0; }

    // Exposed for tests: hit tests and the page rules.
    int WindowButtonHit(bool fromPlayer, bool pressPhase);
    int ScriptButtonPressRelease(bool pressPhase);
    void ChooseChoice();

  private:
    int Mode() { return m_host.TextAdvanceMode(); }
    void SetMode(int mode) { m_host.SetTextAdvanceMode(mode); }
    void Dispatch(bool skipControl);
    void Hold(uint32_t key, bool nested);
    bool AnyWindowShown();
    bool CurrentShown();
    bool CurrentHiddenByPlayer();
    bool AnyHiddenByPlayer();
    bool ClickOrChoiceWait(uint32_t w) const {
        return w == kWaitLineClick || w == kWaitPageClick || w == kWaitChoice;
    }
    void GlideToFirstChoice();
    void EndSkipToChoice();  // mode 1 and item 106 unchecked, when the mode is 8
    void StopVoiceOnClickSetting();
    void ToggleWindows();
    void MoveChoiceHighlight(bool up);
    void SelectScriptButton(bool up);
    bool BacklogButtonsHit(bool pressPhase);
    void VoiceReplay();
    void EnterBacklog();
    void ShowBacklogPage();
    int PageStartBefore(int closing) const;
    int PageEnd(int from) const;
    int LastClosingAtOrBefore(int index) const;
    int VoicedEntryUnderCursor();
    bool ClosesPage(int i) const;

    CKeyManager& m_keys;
    IActionHost& m_host;
    PlayerActionState& m_s;
};

}  // namespace qor
