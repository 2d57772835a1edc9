// The player actions over a table scene: key priorities and holds, what decide, cancel and the
// wheel do in each wait state, the text advance mode with its menu check, the hit edges, choice and
// button navigation, and backlog paging.
#include <gtest/gtest.h>

#include "fake_host.h"
#include "input/logical_keys.h"

namespace {

using namespace qortest;
using namespace qor::platform::scan;

// Each row gets a fresh rig, one wait state and a set of held keys, and runs a single dispatch.
// The rows with two keys fix the priority. With Enter and Space in play mode 0, Enter does
// nothing, yet the log stays empty, so the dispatch stops at the first held key even when that key
// has no effect.
TEST(InputDispatch, TheFirstHeldKeyInPriorityOrderDecides) {
    struct Case {
        const char* what;
        std::vector<int> keys;
        int playMode;
        uint32_t waitBefore;
        uint32_t waitAfter;
        std::string logged;  // empty: nothing of note
        // This is also an input: a row with 0 starts with text advance switched off. A row
        // therefore cannot describe a dispatch that turns the mode from on to off.
        int modeAfter;
    } cases[] = {
        {"decide before cancel", {kEnter, kSpace}, 1, kWaitPause, kWaitNone, "", 1},
        {"decide ignored in play mode 0, cancel unseen",
         {kEnter, kSpace},
         0,
         kWaitLineClick,
         kWaitLineClick,
         "",
         1},
        {"decide ignored in play mode 3", {kEnter}, 3, kWaitPause, kWaitPause, "", 1},
        {"cancel hides the window",
         {kSpace},
         1,
         kWaitLineClick,
         kWaitLineClick,
         "scene without windows",
         1},
        {"left blocks control", {kLeft, kLeftCtrl}, 1, kWaitLineClick, kWaitLineClick, "", 1},
        {"shift blocks paging", {kLeftShift, kPageUp}, 1, kWaitLineClick, kWaitLineClick, "", 1},
        {"right blocks V", {kRight, kV}, 1, kWaitLineClick, kWaitLineClick, "", 1},
        {"control skips the click wait and ends",
         {kLeftCtrl},
         1,
         kWaitLineClick,
         kWaitNone,
         "stop voice",
         1},
        {"control does nothing with skipping off",
         {kRightCtrl},
         1,
         kWaitLineClick,
         kWaitLineClick,
         "",
         0},
        {"page up opens the backlog by a wheel notch",
         {kPageUp},
         1,
         kWaitLineClick,
         kWaitLineClick,
         "wheel back",
         1},
        {"page down", {kPageDown}, 1, kWaitLineClick, kWaitLineClick, "wheel forward", 1},
        {"Z opens the save screen at a click wait",
         {kZ},
         1,
         kWaitPageClick,
         kWaitPageClick,
         "save screen",
         1},
        {"Z does nothing while the script runs", {kZ}, 1, kWaitNone, kWaitNone, "", 1},
        {"X opens the load screen", {kX}, 1, kWaitChoice, kWaitChoice, "load screen", 1},
        {"C at a choice", {kC}, 1, kWaitChoice, kWaitChoice, "wheel back", 1},
        {"C while typing does nothing", {kC}, 1, kWaitTyping, kWaitTyping, "", 1},
        {"V starts skip to choice", {kV}, 1, kWaitLineClick, kWaitNone, "stop voice", 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ActionRig rig;
        rig.host.playMode = c.playMode;
        rig.host.wait = c.waitBefore;
        if (c.modeAfter == 0) rig.host.textAdvanceMode = kAdvanceOff;
        // The point lies clear of the window button, which covers x 610 to 679 and y 560 to 585,
        // so a decide key reaches the wait state and not a button.
        rig.host.Cursor(100, 100);
        rig.Hold(c.keys);
        rig.actions.InputDispatch();
        EXPECT_EQ(rig.host.wait, c.waitAfter);
        EXPECT_EQ(rig.host.textAdvanceMode, c.modeAfter);
        // A named entry may stand among others in the log, while an empty one demands a log with
        // no entries. That is how the blocked keys are shown to have done nothing.
        if (!c.logged.empty()) {
            EXPECT_TRUE(rig.host.Logged(c.logged)) << c.logged;
        } else {
            // The message is streamed only when the expectation fails, so front() is not called on
            // an empty log.
            EXPECT_TRUE(rig.host.log.empty()) << rig.host.log.front();
        }
    }
}

// In the priority table Left and Shift hide the keys below them; Control does not. Page Down ranks
// below Control, and its wheel entry must still turn up while Control is held.
TEST(InputDispatch, HeldControlSkipsAndStillSeesTheKeysBelowIt) {
    ActionRig rig;
    rig.host.wait = kWaitLineClick;
    rig.host.passesBeforeRelease = 2;
    rig.Hold({kLeftCtrl, kPageDown});
    rig.actions.InputDispatch();
    EXPECT_TRUE(rig.host.Logged("wheel forward")) << "the nested dispatch ran";
    // Control puts the mode at 4 while it is down. Finding the normal mode here shows that the
    // dispatch returned after the release and not in the middle of the hold.
    EXPECT_EQ(rig.host.textAdvanceMode, kAdvanceNormal)
        << "the release of control ends the hold skip";
    EXPECT_EQ(rig.host.wait, kWaitNone);
}

// Decide (press and release as a click does), the wheel and cancel in each wait state.
TEST(WaitStates, EachInputActsByTheWaitState) {
    // Click stands for a press followed by a release at the same place, because some controls
    // change on the press and act on the release. The other inputs are one call each.
    enum Input { Click, WheelForward, WheelBack, Cancel };
    struct Case {
        const char* what;
        uint32_t wait;
        int mode;
        Input input;
        uint32_t waitAfter;
        int modeAfter;
        std::string logged;
    } cases[] = {
        {"pause", kWaitPause, 1, Click, kWaitNone, 1, ""},
        {"line click erases the mark", kWaitLineClick, 1, Click, kWaitNone, 1, "erase click mark"},
        {"line click ignored while holding skip", kWaitLineClick, 4, Click, kWaitLineClick, 4, ""},
        {"line click ignored while skipping to a choice", kWaitLineClick, 8, Click, kWaitLineClick,
         8, ""},
        {"page click clears the page", kWaitPageClick, 1, Click, kWaitNone, 1, "clear page"},
        {"wheel at a page click ends the skip", kWaitPageClick, 8, WheelForward, kWaitNone, 1,
         "clear page"},
        {"wheel advances a line click", kWaitLineClick, 1, WheelForward, kWaitNone, 1, ""},
        {"wheel back enters the backlog", kWaitLineClick, 1, WheelBack, kWaitBacklog, 1,
         "scene without windows"},
        {"wheel takes no choice", kWaitChoice, 1, WheelForward, kWaitChoice, 1, ""},
        {"click while typing finishes the page", kWaitTyping, 1, Click, kWaitTyping, 2, ""},
        {"click while typing with skipping off", kWaitTyping, 0, Click, kWaitTyping, 0, ""},
        {"click while typing during a hold skip", kWaitTyping, 4, Click, kWaitTyping, 4, ""},
        {"movie", kWaitModeChange, 1, Click, kWaitNone, 1, "stop movie"},
        {"timed effect ignores clicks", 1, 1, Click, 1, 1, ""},
        {"cancel hides the windows", kWaitChoice, 1, Cancel, kWaitChoice, 1,
         "scene without windows"},
        {"cancel ends skip to choice first", kWaitLineClick, 8, Cancel, kWaitLineClick, 1, ""},
        {"cancel in a button wait without a cancel value", kWaitButton, 1, Cancel, kWaitButton, 1,
         ""},
        {"cancel while the script runs", kWaitNone, 1, Cancel, kWaitNone, 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ActionRig rig;
        rig.host.wait = c.wait;
        rig.host.textAdvanceMode = c.mode;
        // The menu check and the mode must agree: it is set exactly when the mode is skip to
        // choice. The rig starts in that state, and the check is compared again after the input,
        // so a path that changes the mode and forgets the menu fails.
        rig.host.checked106 = c.mode == kAdvanceSkipToChoice;
        // Without a mark already shown, the line click row would have nothing to erase and its log
        // entry could not be told from a missing one.
        rig.host.windows[0].clickMark = true;
        // One closed entry is enough for the wheel to enter the backlog. With none, the wheel back
        // row would stay in its line click wait.
        rig.host.backlog = {{{}, "", true}};
        // The choice is placed relative to the window at (10, 420), so it covers x 40 to 339 and y
        // 460 to 489. The cursor at (100, 100) is outside it, and no row picks it by accident.
        rig.host.choices = {{30, 40, 300, 30, 1}};
        rig.host.Cursor(100, 100);
        switch (c.input) {
            case Click:
                rig.actions.DecidePress();
                // Waits end on the release, not on the press. Other tests in this file send the
                // release alone and still advance.
                rig.actions.DecideRelease(true);
                break;
            case WheelForward:
                rig.actions.WheelAction(kWheelForward);
                break;
            case WheelBack:
                rig.actions.WheelAction(kWheelBack);
                break;
            case Cancel:
                rig.actions.CancelRelease();
                break;
        }
        EXPECT_EQ(rig.host.wait, c.waitAfter);
        EXPECT_EQ(rig.host.textAdvanceMode, c.modeAfter);
        EXPECT_EQ(rig.host.checked106, c.modeAfter == kAdvanceSkipToChoice);
        // An empty entry means here that the log is not looked at, unlike in the dispatch table,
        // where it means that the log must be empty.
        if (!c.logged.empty()) {
            EXPECT_TRUE(rig.host.Logged(c.logged)) << c.logged;
        }
    }
}

// Modes 4 and 8 make a line click wait ignore clicks. Button and choice waits need an answer from
// the player, so they must take the click in these modes too.
TEST(WaitStates, ButtonAndChoiceWaitsTakeClicksEvenWhileSkipping) {
    for (int mode : {1, 4, 8}) {
        SCOPED_TRACE(mode);
        ActionRig rig;
        rig.host.textAdvanceMode = mode;
        rig.host.wait = kWaitButton;
        // The image height of 144 holds 3 states, so a button is 48 high on screen. The second one
        // covers y 366 to 413, and the cursor at y 370 is on it, which makes the result 1.
        rig.host.buttons = {{{290, 300, 220, 144, 3}, 0}, {{290, 366, 220, 144, 3}, 0}};
        rig.host.Cursor(300, 370);
        rig.actions.DecidePress();
        // State 2 is the pressed look. It is set by the press alone, before the release gives the
        // answer.
        EXPECT_EQ(rig.host.buttons[1].state, 2);
        rig.actions.DecideRelease(true);
        EXPECT_EQ(rig.host.wait, kWaitNone);
        EXPECT_EQ(rig.host.result, 1);

        rig.host.wait = kWaitChoice;
        rig.host.choices = {{40, 56, 690, 30, 1}, {40, 86, 690, 30, 1}};
        // The second choice starts at 420 + 86 = 506 and the first ends at 505, so y 510 can only
        // mean index 1.
        rig.host.Cursor(100, 420 + 90);
        // The release takes the highlighted choice, so the hover has to run first to set the
        // highlight from the cursor.
        rig.actions.Hover();
        ASSERT_EQ(rig.host.highlighted, 1);
        rig.actions.DecideRelease(true);
        EXPECT_EQ(rig.host.result, 1);
        EXPECT_EQ(rig.host.wait, kWaitNone);
        // Mode 8 has reached its goal at a choice and falls back to 1. Mode 4 belongs to a held
        // key and stays until that key is let go.
        EXPECT_EQ(rig.host.textAdvanceMode, mode == 4 ? 4 : 1) << "a hold skip outlives the choice";
    }
}

TEST(WaitStates, CancelValueAnswersAButtonWait) {
    ActionRig rig;
    rig.host.wait = kWaitButton;
    // The value is handed to the script as the result, in place of a button index. Without one, as
    // a row of the table above shows, cancel leaves the button wait as it is.
    rig.host.cancelValue = 7;
    rig.actions.CancelRelease();
    EXPECT_EQ(rig.host.result, 7);
    EXPECT_EQ(rig.host.wait, kWaitNone);
}

// The order of the calls is the point of this test: cancel hides the window, the wheel is ignored,
// the first click only brings the window back and the second one advances. The wait must survive
// all but the last.
TEST(WaitStates, ClickOnlyRestoresPlayerHiddenWindows) {
    ActionRig rig;
    rig.host.wait = kWaitLineClick;
    rig.actions.CancelRelease();
    ASSERT_EQ(rig.host.windows[0].shown, kWindowHidden);
    rig.actions.WheelAction(kWheelForward);
    EXPECT_EQ(rig.host.wait, kWaitLineClick) << "the wheel does not act on a hidden window";
    rig.actions.DecideRelease(true);
    EXPECT_EQ(rig.host.windows[0].shown, kWindowShown);
    EXPECT_EQ(rig.host.wait, kWaitLineClick) << "the click that restores does not advance";
    rig.actions.DecideRelease(true);
    EXPECT_EQ(rig.host.wait, kWaitNone);
}

TEST(WaitStates, WindowsSwitchedOffByTheScriptAreLeftAlone) {
    ActionRig rig;
    rig.host.wait = kWaitLineClick;
    // Off and hidden are two different values. Cancel hides a shown window and a click restores a
    // hidden one, but a window that is off must not change, and the empty log shows that the scene
    // was not drawn again either.
    rig.host.windows[0].shown = kWindowOff;
    rig.actions.CancelRelease();
    EXPECT_EQ(rig.host.windows[0].shown, kWindowOff);
    EXPECT_TRUE(rig.host.log.empty());
}

TEST(WaitStates, AWaitWithoutACurrentWindowReportsAndStays) {
    for (uint32_t w : {kWaitLineClick, kWaitPageClick, kWaitChoice}) {
        ActionRig rig;
        rig.host.wait = w;
        // The index of -1 means no current window. The list is emptied as well, so nothing is left
        // to fall back on.
        rig.host.current = -1;
        rig.host.windows.clear();
        rig.actions.DecidePress();
        rig.actions.DecideRelease(true);
        EXPECT_EQ(rig.host.wait, w);
        // The message names the command behind the wait. Both click waits share one name and the
        // choice has its own.
        const std::string text = w == kWaitChoice ? "PND_SLCT" : "PND_FPROMPT";
        // The size is asserted before the second entry is read, since indexing past the end would
        // be undefined. The press and the release together leave exactly two entries.
        ASSERT_EQ(rig.host.log.size(), 2u);
        EXPECT_EQ(rig.host.log[1],
                  "debug " + text + " がアクティブなウィンドウのない状態で発行されました。");
    }
}

// One rig runs through the whole test, so every block starts from the mode, check and window state
// that the block before it left. Moving a block changes what it tests.
TEST(TextAdvance, TransitionsAndTheSkipToChoiceCheck) {
    ActionRig rig;
    rig.host.wait = kWaitLineClick;
    // V: 1 -> 8 with the check, and back.
    rig.actions.SkipToChoiceToggle();
    EXPECT_EQ(rig.host.textAdvanceMode, 8);
    EXPECT_TRUE(rig.host.checked106);
    EXPECT_EQ(rig.host.wait, kWaitNone) << "the skip starts at once";
    rig.actions.SkipToChoiceToggle();
    EXPECT_EQ(rig.host.textAdvanceMode, 1);
    EXPECT_FALSE(rig.host.checked106);

    // Refused at a choice and in the backlog, and at a click wait while a window is hidden.
    for (uint32_t w : {kWaitChoice, kWaitBacklog}) {
        rig.host.wait = w;
        rig.actions.SkipToChoiceToggle();
        EXPECT_EQ(rig.host.textAdvanceMode, 1);
    }
    // The refusals above came from the wait itself. A page click would normally allow the skip, so
    // here the hidden window is the sole reason for the refusal.
    rig.host.wait = kWaitPageClick;
    rig.host.windows[0].shown = kWindowHidden;
    rig.actions.SkipToChoiceToggle();
    EXPECT_EQ(rig.host.textAdvanceMode, 1);
    EXPECT_FALSE(rig.host.checked106);

    // At a pause with the window hidden the skip begins and ends at once; the check follows.
    rig.host.wait = kWaitPause;
    // The window is still hidden from the block above. The mode goes to 8 and back to 1 within
    // this call, and the pause is not released, unlike the line click wait at the start of the
    // test.
    rig.actions.SkipToChoiceToggle();
    EXPECT_EQ(rig.host.textAdvanceMode, 1);
    EXPECT_FALSE(rig.host.checked106);
    EXPECT_EQ(rig.host.wait, kWaitPause);

    // Control: any nonzero mode becomes 4 and unchecks; from 2 as well.
    rig.host.windows[0].shown = kWindowShown;
    // The mode and the check are set by hand, as a pair, because going through the toggle would
    // also end the wait that the Control key is meant to end.
    rig.host.textAdvanceMode = 8;
    rig.host.checked106 = true;
    rig.host.wait = kWaitPageClick;
    rig.actions.KeyAction(key::kControl);
    // The mode stays at 4 because the key action is called directly. In the dispatch test the mode
    // returns to 1 once Control is released.
    EXPECT_EQ(rig.host.textAdvanceMode, 4);
    EXPECT_FALSE(rig.host.checked106);
    EXPECT_TRUE(rig.host.Logged("end page wait"));
}

// All three waits begin with an effect playing, so that only the wait state can explain the
// differences. The effect wait and the page wait end, while the backlog stays open because the
// player is reading it.
TEST(TextAdvance, SkipEndsAnEffectWaitButKeepsTheBacklog) {
    for (uint32_t w : {kWaitEffect, kWaitBacklog, kWaitPageClick}) {
        ActionRig rig;
        rig.host.wait = w;
        rig.host.effectWaitMode = rig.host.effectPlaying = true;
        rig.actions.SkipNow();
        EXPECT_EQ(rig.host.wait, w == kWaitBacklog ? kWaitBacklog : kWaitNone) << w;
        // A page wait is ended by its own bookkeeping, not cut short by the effect.
        EXPECT_EQ(rig.host.Logged("end page wait"), w == kWaitPageClick) << w;
    }
}

// Message-window buttons, choices and script buttons count their edges; backlog buttons do not.
TEST(HitEdges, InclusiveAndStrictBounds) {
    // The pixels that hit follow from the geometry below. The window button takes x 610 to 679 and
    // y 560 to 585, the choice x 50 to 739 and y 476 to 505, and the script button x 290 to 509
    // and y 300 to 347. The backlog button leaves out its border and takes x 201 to 279 and y 557
    // to 585. The points sit on both sides of these limits.
    struct Case {
        int x, y;
        bool windowButton, choice, scriptButton, backlogButton;
    } cases[] = {
        // Window button: window (10, 420) + (600, 140), 70 wide, 26 high (78 / 3).
        // Choice: window + (40, 56), 690 x 30. Script button at (290, 300), 220 x 48.
        // Backlog button at (200, 556), 80 x 30.
        {610, 560, true, false, false, false},  {679, 585, true, false, false, false},
        {680, 560, false, false, false, false}, {610, 586, false, false, false, false},
        {50, 476, false, true, false, false},   {739, 505, false, true, false, false},
        {740, 490, false, false, false, false}, {50, 506, false, false, false, false},
        {290, 300, false, false, true, false},  {509, 347, false, false, true, false},
        {510, 320, false, false, false, false}, {300, 348, false, false, false, false},
        {200, 570, false, false, false, false}, {201, 557, false, false, false, true},
        {279, 585, false, false, false, true},  {280, 570, false, false, false, false},
        {240, 586, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        ActionRig rig;
        rig.host.Cursor(c.x, c.y);
        // One rig serves all four checks of a point, so the wait state is set again before each of
        // them to bring the matching control into play.
        rig.host.wait = kWaitLineClick;
        EXPECT_EQ(rig.actions.WindowButtonHit(true, true), c.windowButton ? 1 : 0);

        rig.host.wait = kWaitChoice;
        rig.host.choices = {{40, 56, 690, 30, 1}};
        rig.actions.Hover();
        EXPECT_EQ(rig.host.highlighted, c.choice ? 0 : -1);

        rig.host.wait = kWaitButton;
        rig.host.buttons = {{{290, 300, 220, 144, 3}, 0}};
        EXPECT_EQ(rig.actions.ScriptButtonPressRelease(true), c.scriptButton ? 1 : 0);

        rig.host.wait = kWaitLineClick;
        rig.host.backlog = {{{}, "", true}};
        // The height of 90 is shared by 3 states, which gives the 30 pixels used for the hit test.
        rig.host.backlogButtons[0] = {200, 556, 80, 90, 3};
        // The backlog has to be showing before the press, or the press would go to the line click
        // wait and the button state would stay 0 for every point.
        rig.actions.BacklogNewestOnEntry();
        rig.actions.DecidePress();
        EXPECT_EQ(rig.state.backlogButtons[0], c.backlogButton ? 2 : 0);
    }
}

TEST(HitEdges, WindowButtonsActOnReleaseAndNotForTheWheel) {
    ActionRig rig;
    rig.host.wait = kWaitLineClick;
    // The point is inside the window button, which reaches from (610, 560) to (679, 585).
    rig.host.Cursor(620, 570);
    rig.actions.WheelAction(kWheelForward);
    EXPECT_EQ(rig.host.wait, kWaitLineClick) << "a wheel over a button does not advance";
    EXPECT_FALSE(rig.host.Logged("wheel back"));
    rig.actions.DecidePress();
    // The press only marks the button. Its action and the return to 0 both come with the release.
    EXPECT_EQ(rig.host.windows[0].buttons[0].pressed, 2);
    rig.actions.DecideRelease(true);
    EXPECT_TRUE(rig.host.Logged("wheel back")) << "calllog opens the backlog";
    EXPECT_EQ(rig.host.windows[0].buttons[0].pressed, 0);
    EXPECT_EQ(rig.host.wait, kWaitLineClick) << "the button's click does not advance";

    struct Named {
        const char* name;
        std::string logged;
    } named[] = {{"savemenu", "save screen"},
                 {"loadmenu", "load screen"},
                 {"startskip", "command 106"},
                 {"quicksave", "quick save"},
                 {"quickload", "quick load"}};
    for (const Named& n : named) {
        rig.host.windows[0].buttons[0].name = n.name;
        // The entry must come from this button's click, so what earlier clicks logged is removed
        // first.
        rig.host.log.clear();
        rig.actions.DecideRelease(true);
        EXPECT_TRUE(rig.host.Logged(n.logged)) << n.name;
    }
    // The click now passes through the disabled button to the line click wait and ends it. An
    // enabled button would have kept the click for itself.
    rig.host.windows[0].buttons[0].state = kButtonDisabled;
    rig.actions.DecideRelease(true);
    EXPECT_EQ(rig.host.wait, kWaitNone) << "a disabled button is not hit";
}

TEST(Navigation, ChoiceHighlightByKeys) {
    ActionRig rig;
    rig.host.wait = kWaitChoice;
    rig.host.choices = {{40, 56, 690, 30, 1}, {40, 86, 690, 30, 1}, {40, 116, 690, 30, 1}};
    // The highlight stops at both ends and does not wrap: a second Up stays at 0 and a third Down
    // stays at 2. The first Up starts from no highlight and lands on the first choice.
    struct Step {
        uint32_t key;
        int highlighted;
    } steps[] = {{key::kUp, 0},   {key::kUp, 0},   {key::kDown, 1},
                 {key::kDown, 2}, {key::kDown, 2}, {key::kUp, 1}};
    for (const Step& s : steps) {
        rig.actions.KeyAction(s.key);
        EXPECT_EQ(rig.host.highlighted, s.highlighted);
    }
    // Choice 1 has its left edge at 10 + 40 = 50 and its last row at 420 + 86 + 30 - 1 = 535. Four
    // pixels inward gives 54 and 531.
    EXPECT_EQ(rig.host.log.back(), "warp 54,531") << "4 pixels inside the lower-left corner";
    // With no highlight down also starts at the first choice.
    rig.host.highlighted = -1;
    rig.actions.KeyAction(key::kDown);
    EXPECT_EQ(rig.host.highlighted, 0);

    // The keyboard highlight is taken only while the cursor is on it.
    rig.host.highlighted = 1;
    // The highlight is still 1, but the cursor is nowhere near that choice, so the release must
    // not answer with it.
    rig.host.Cursor(20, 20);
    rig.actions.DecideRelease(true);
    EXPECT_EQ(rig.host.wait, kWaitChoice);
    rig.host.windows[0].shown = kWindowHidden;
    rig.actions.KeyAction(key::kDown);
    EXPECT_EQ(rig.host.highlighted, 1) << "keys do not move a hidden window's highlight";
}

TEST(Navigation, ScriptButtonsWrapAndSkipDisabledOnes) {
    ActionRig rig;
    rig.host.wait = kWaitButton;
    // The second button is disabled and the last has no width, so neither can be selected. Up and
    // Down move between indexes 0 and 2 only.
    rig.host.buttons = {{{100, 100, 100, 60, 3}, 0},
                        {{100, 200, 100, 60, 3}, kButtonDisabled},
                        {{100, 300, 100, 60, 3}, 0},
                        {{100, 400, 0, 60, 3}, 0}};
    rig.host.Cursor(0, 0);
    rig.actions.KeyAction(key::kUp);
    // The cursor goes to the middle of the button: x is 100 + 100 / 2 = 150, and y is 100 + 60 / 3
    // / 2 = 110, since a third of the image height is shown.
    EXPECT_EQ(rig.host.log.back(), "warp 150,110") << "no button under the cursor: the first";
    // Each step starts from the button under the cursor, which the previous warp has moved.
    // Setting the cursor between these calls would change the sequence.
    rig.actions.KeyAction(key::kDown);
    EXPECT_EQ(rig.host.log.back(), "warp 150,310");
    rig.actions.KeyAction(key::kDown);
    EXPECT_EQ(rig.host.log.back(), "warp 150,110") << "down wraps to the first";
    rig.actions.KeyAction(key::kUp);
    EXPECT_EQ(rig.host.log.back(), "warp 150,310") << "up wraps to the last";

    // The cursor is left at (150, 310), where no button remains, so Down selects the first one
    // again. Up then finds it alone and stays on it.
    rig.host.buttons.resize(1);
    rig.actions.KeyAction(key::kDown);
    rig.actions.KeyAction(key::kUp);
    EXPECT_EQ(rig.host.log.back(), "warp 150,110") << "a single button stays selected";

    // No cursor call is needed, because the last warp left the cursor on the button. Hover gives
    // it state 1, and state 0 again once the cursor is away.
    rig.actions.Hover();
    EXPECT_EQ(rig.host.buttons[0].state, 1);
    rig.host.Cursor(0, 0);
    rig.actions.Hover();
    EXPECT_EQ(rig.host.buttons[0].state, 0);
}

// Entries: a page of two, a page of two, and one line of the page in progress.
struct BacklogRig : ActionRig {
    // An entry with the flag set is the last of its page, so the pages start at entries 0, 2 and
    // 4. Those are the positions that the tests below expect. The page click wait is the one that
    // must return when the backlog closes.
    BacklogRig() {
        host.wait = kWaitPageClick;
        for (bool closes : {false, true, false, true, false})
            host.backlog.push_back({{}, "", closes});
    }
};

TEST(Backlog, PagesBackAndForwardThenLeaves) {
    BacklogRig rig;
    rig.actions.WheelAction(kWheelBack);
    EXPECT_EQ(rig.state.backlogPos, 4) << "the page in progress is the newest page";
    EXPECT_EQ(rig.host.wait, kWaitBacklog);
    EXPECT_TRUE(rig.host.backlogMenu);
    // Every pair is a direction and the position after it. The third step back finds no older page
    // and stays at 0, and the steps forward go through the same page starts.
    const int steps[][2] = {{+1, 2}, {+1, 0}, {+1, 0}, {-1, 2}, {-1, 4}};
    for (auto [back, pos] : steps) {
        rig.actions.WheelAction(back > 0 ? kWheelBack : kWheelForward);
        EXPECT_EQ(rig.state.backlogPos, pos);
    }
    // At the newest page there is nothing further forward, so the same wheel turn closes the
    // backlog.
    rig.actions.WheelAction(kWheelForward);
    EXPECT_FALSE(rig.actions.BacklogShown());
    EXPECT_EQ(rig.host.wait, kWaitPageClick) << "the wait from before the backlog returns";
    EXPECT_FALSE(rig.host.backlogMenu);
}

TEST(Backlog, HomeEndAndButtons) {
    BacklogRig rig;
    // Home works from the closed state too: it opens the backlog and goes straight to the oldest
    // page, without stopping at the newest.
    rig.actions.KeyAction(key::kHome);
    EXPECT_EQ(rig.state.backlogPos, 0);
    EXPECT_EQ(rig.host.wait, kWaitBacklog);
    rig.actions.KeyAction(key::kEnd);
    EXPECT_EQ(rig.state.backlogPos, 4);

    // The buttons are 80 wide and start every 100 pixels, so x 40, 240 and 440 are the middles of
    // buttons 0, 2 and 4.
    for (int k = 0; k < 5; ++k) rig.host.backlogButtons[k] = {100 * k, 556, 80, 90, 3};
    rig.host.Cursor(240, 570);  // button 2: the oldest page
    rig.actions.DecidePress();
    rig.actions.DecideRelease(true);
    EXPECT_EQ(rig.state.backlogPos, 0);
    rig.host.Cursor(40, 570);  // button 0: page back, one frame later through the wheel
    // The position is not compared after this click, since the button asks for the page turn
    // through a wheel entry and does not turn the page itself.
    rig.actions.DecideRelease(true);
    EXPECT_TRUE(rig.host.Logged("wheel back"));
    EXPECT_TRUE(rig.host.Logged("pump 4"));
    rig.host.Cursor(440, 570);  // button 4: close
    rig.actions.DecideRelease(true);
    EXPECT_FALSE(rig.actions.BacklogShown());
    EXPECT_EQ(rig.host.wait, kWaitPageClick);
}

TEST(Backlog, VoicesReplayFromTheShownPageOnly) {
    BacklogRig rig;
    // Entries 3 and 0 have the same rectangle but lie on different pages, so only the shown page
    // can decide which voice plays. Their page flags repeat those of the rig and keep the pages as
    // they were.
    rig.host.backlog[3] = {Rect::FromCorners(50, 100, 750, 140), "ko003", true};
    rig.host.backlog[0] = {Rect::FromCorners(50, 100, 750, 140), "ko000", false};
    rig.actions.KeyAction(key::kHome);
    rig.actions.WheelAction(kWheelForward);  // page 2..3
    rig.host.Cursor(400, 120);
    rig.actions.Hover();
    // The entry names the first entry of the page and the entry under the cursor, both as indexes
    // into the whole backlog.
    EXPECT_TRUE(rig.host.Logged("page 2 hover 3"));
    rig.actions.DecideRelease(true);
    EXPECT_TRUE(rig.host.Logged("voice ko003"));
    EXPECT_FALSE(rig.host.Logged("voice ko000"));
    rig.host.Cursor(400, 100);  // on the border: strict bounds
    // The voice was already logged by the click inside the rectangle, so the log has to be emptied
    // before its absence means anything.
    rig.host.log.clear();
    rig.actions.DecideRelease(true);
    EXPECT_FALSE(rig.host.Logged("voice ko003"));
}

TEST(Backlog, NothingToShowWithoutEntries) {
    ActionRig rig;
    rig.host.wait = kWaitLineClick;
    // Both ways into the backlog are tried, and neither may touch the wait. Entering with no page
    // to show would leave the player in an empty screen.
    rig.actions.WheelAction(kWheelBack);
    rig.actions.KeyAction(key::kHome);
    EXPECT_FALSE(rig.actions.BacklogShown());
    EXPECT_EQ(rig.host.wait, kWaitLineClick);
}

}  // namespace
