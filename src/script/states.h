// The states every layer reads and writes by number: what the scenario waits for, how the text
// advances, how a message window shows, and the statement kinds of the operation queue's entry 0.
#pragma once

#include <cstdint>

namespace qor {

// Wait states: what the scenario waits for (0: the interpreter may run).
inline constexpr uint32_t kWaitNone = 0;
inline constexpr uint32_t kWaitEffect = 1;      // a timed effect, or the effect sound of mode 3
inline constexpr uint32_t kWaitTimed = 2;       // "wait"
inline constexpr uint32_t kWaitPause = 4;       // "pause": a click ends it
inline constexpr uint32_t kWaitLineClick = 8;   // the end of a text statement
inline constexpr uint32_t kWaitPageClick = 16;  // a page end: the click clears the window
inline constexpr uint32_t kWaitChoice = 32;
inline constexpr uint32_t kWaitButton = 64;  // "btnenable"
inline constexpr uint32_t kWaitTyping = 128;
inline constexpr uint32_t kWaitModeChange = 0x1000;    // title return, movie, program mode
inline constexpr uint32_t kWaitSoundFade = 0x2000;     // "bgmoff" / "envoff" fading out
inline constexpr uint32_t kWaitBacklog = 0x80000000u;  // the backlog or another player screen

// Text advance modes.
inline constexpr int kAdvanceOff = 0;  // no skipping: the Ctrl and V keys do nothing
inline constexpr int kAdvanceNormal = 1;
inline constexpr int kAdvanceFinishPage = 2;  // a click while typing: the page at once
inline constexpr int kAdvanceSkipCtrl = 4;    // skip while Ctrl is held
inline constexpr int kAdvanceSkipToChoice = 8;

inline constexpr bool IsSkipping(int advanceMode) {
    return advanceMode == kAdvanceSkipCtrl || advanceMode == kAdvanceSkipToChoice;
}

// Display states of a message window.
inline constexpr int kWindowHidden = 0;  // hidden by the player (cancel)
inline constexpr int kWindowShown = 1;
inline constexpr int kWindowOff = 2;  // switched off by the script

// Statement kinds: the kind of the operation queue's entry 0.
inline constexpr int kStatementNone = 0;
inline constexpr int kStatementPageTurn = 1;  // the skip modes' page turn
inline constexpr int kStatementPageTurnPlayer = 2;
inline constexpr int kStatementText = 75;  // a text is being typed

// The menu command that skips to the next choice; its check mark mirrors kAdvanceSkipToChoice.
inline constexpr int kMenuSkipToChoice = 106;

}  // namespace qor
