// Player actions: the input dispatch with its key priorities and holds, decide and cancel by wait
// state, the wheel, hover, choices, buttons, hiding the windows, skipping and the backlog.
#include "input/player_actions.h"

#include <vector>

#include "input/logical_keys.h"
#include "platform/text_codec.h"

namespace qor {

namespace {

constexpr const char* kNoWindowForClick =
    "PND_FPROMPT がアクティブなウィンドウのない状態で発行されました。";
constexpr const char* kNoWindowForChoice =
    "PND_SLCT がアクティブなウィンドウのない状態で発行されました。";

// The backlog's buttons and entries are hit without their first column and row.
bool InsideStrict(Point p, const Rect& r) {
    return r.x < p.x && p.x < r.Right() && r.y < p.y && p.y < r.Bottom();
}

}  // namespace

// ---- dispatch and holds ----

void CPlayerActions::Hold(uint32_t key, bool nested) {
    while (m_keys.IsPressed(key)) {
        if (!m_host.FrameLoopPass()) break;
        if (nested) Dispatch(true);
        m_host.FrameUpdate();
    }
}

void CPlayerActions::Dispatch(bool skipControl) {
    auto pressed = [this](uint32_t k) { return m_keys.IsPressed(k) != 0; };
    if (pressed(key::kDecide)) {
        const int play = m_host.PlayMode();
        if (play == 0 || play == 3) return;
        DecidePress();
        Hold(key::kDecide, false);
        DecideRelease(true);
        return;
    }
    if (pressed(key::kCancel)) {
        Hold(key::kCancel, false);
        CancelRelease();
        return;
    }
    for (uint32_t k : {key::kUp, key::kDown}) {
        if (pressed(k)) {
            Hold(k, false);
            KeyAction(k);
            return;
        }
    }
    // Left, right and shift end the examination: while one is held nothing below is seen.
    if (pressed(key::kLeft) || pressed(key::kRight) || pressed(key::kShift)) return;
    if (!skipControl && pressed(key::kControl)) {
        KeyAction(key::kControl);
        Hold(key::kControl, true);
        if (Mode() == kAdvanceSkipCtrl) SetMode(kAdvanceNormal);
        return;
    }
    for (uint32_t k : {key::kPageUp, key::kPageDown, key::kHome, key::kEnd}) {
        if (pressed(k)) {
            Hold(k, false);
            KeyAction(k);
            return;
        }
    }
    const uint32_t w = m_host.WaitState();
    if (pressed(key::kZ)) {
        if (ClickOrChoiceWait(w) && AnyWindowShown()) {
            Hold(key::kZ, false);
            if (m_host.OpenSaveScreen() && m_host.WaitState() == kWaitChoice) GlideToFirstChoice();
        }
        return;
    }
    if (pressed(key::kX)) {
        if (ClickOrChoiceWait(w) && AnyWindowShown()) {
            Hold(key::kX, false);
            m_host.OpenLoadScreen();
            if (m_host.WaitState() == kWaitChoice) GlideToFirstChoice();
        }
        return;
    }
    if (pressed(key::kC)) {
        if (ClickOrChoiceWait(w)) {
            Hold(key::kC, false);
            m_host.PostWheel(kWheelBack);
        }
        return;
    }
    if (pressed(key::kV)) {
        if (ClickOrChoiceWait(w)) {
            Hold(key::kV, false);
            if (Mode() != kAdvanceOff) SkipToChoiceToggle();
        }
    }
}

// ---- window states ----

bool CPlayerActions::AnyWindowShown() {
    for (int i = 0; i < m_host.WindowCount(); ++i)
        if (m_host.WindowShown(i) == kWindowShown) return true;
    return false;
}

bool CPlayerActions::AnyHiddenByPlayer() {
    for (int i = 0; i < m_host.WindowCount(); ++i)
        if (m_host.WindowShown(i) == kWindowHidden) return true;
    return false;
}

bool CPlayerActions::CurrentShown() {
    const int cur = m_host.CurrentWindow();
    return cur >= 0 && m_host.WindowShown(cur) == kWindowShown;
}

bool CPlayerActions::CurrentHiddenByPlayer() {
    const int cur = m_host.CurrentWindow();
    return cur >= 0 && m_host.WindowShown(cur) == kWindowHidden;
}

void CPlayerActions::GlideToFirstChoice() {
    const int cur = m_host.CurrentWindow();
    if (cur < 0 || m_host.ChoiceCount() < 1) return;
    const Point wp = m_host.WindowPos(cur);
    const Rect r = m_host.ChoiceRect(0).strip;
    m_host.GlideCursor({wp.x + r.x + 4, wp.y + r.Bottom() - 5});
}

void CPlayerActions::EndSkipToChoice() {
    SetMode(kAdvanceNormal);
    m_host.CheckMenuItem(kMenuSkipToChoice, false);
}

void CPlayerActions::StopVoiceOnClickSetting() {
    if (m_host.StopVoiceOnClick()) m_host.StopVoice();
}

void CPlayerActions::ToggleWindows() {
    bool any = false, lastWasShown = false;
    for (int i = 0; i < m_host.WindowCount(); ++i) {
        const int s = m_host.WindowShown(i);
        if (s == kWindowShown) {
            m_host.SetWindowShown(i, kWindowHidden);
            any = lastWasShown = true;
        } else if (s == kWindowHidden) {
            any = true;
            lastWasShown = false;
        }
    }
    if (!any) return;
    if (lastWasShown) {
        m_host.RedrawSceneWithoutWindows();
    } else {
        for (int i = 0; i < m_host.WindowCount(); ++i)
            if (m_host.WindowShown(i) == kWindowHidden) m_host.SetWindowShown(i, kWindowShown);
        m_host.RedrawSceneWithWindows();
    }
    m_host.ShowWholeScreen();
}

// ---- decide ----

void CPlayerActions::DecidePress() {
    const int mode = Mode();
    const uint32_t w = m_host.WaitState();
    if ((mode == kAdvanceSkipCtrl || mode == kAdvanceSkipToChoice) && w != kWaitChoice &&
        w != kWaitButton)
        return;
    const int cur = m_host.CurrentWindow();
    switch (w) {
        case kWaitLineClick:
            if (cur < 0)
                m_host.DebugMessage(Sjis(kNoWindowForClick));
            else
                WindowButtonHit(true, true);
            break;
        case kWaitPageClick:
        case kWaitChoice:
            if (cur < 0)
                m_host.DebugMessage(
                    Sjis(w == kWaitChoice ? kNoWindowForChoice : kNoWindowForClick));
            else if (CurrentShown())
                WindowButtonHit(true, true);
            break;
        case kWaitButton:
            ScriptButtonPressRelease(true);
            break;
        case kWaitBacklog:
            BacklogButtonsHit(true);
            break;
        default:
            break;
    }
}

void CPlayerActions::DecideRelease(bool fromPlayer) {
    const int mode = Mode();
    const uint32_t w = m_host.WaitState();
    if (fromPlayer && (mode == kAdvanceSkipCtrl || mode == kAdvanceSkipToChoice) &&
        w != kWaitChoice && w != kWaitButton)
        return;

    // A release that finds player-hidden windows (and no shown one before them) only brings the
    // windows back. The wheel never does.
    bool hidden = false, walkEnded = true;
    for (int i = 0; i < m_host.WindowCount(); ++i) {
        const int s = m_host.WindowShown(i);
        if (s == kWindowShown) {
            walkEnded = false;
            break;
        }
        if (s == kWindowHidden) {
            hidden = true;
            if (!fromPlayer) {
                walkEnded = false;
                break;
            }
        }
    }
    if (walkEnded && hidden) {
        for (int i = 0; i < m_host.WindowCount(); ++i)
            if (m_host.WindowShown(i) == kWindowHidden) m_host.SetWindowShown(i, kWindowShown);
        m_host.RedrawSceneWithWindows();
        m_host.ShowWholeScreen();
        return;
    }

    const int cur = m_host.CurrentWindow();
    switch (w) {
        case kWaitPause:
            m_host.SetWaitState(kWaitNone);
            break;
        case kWaitBacklog:
            if (!BacklogButtonsHit(false)) VoiceReplay();
            break;
        case kWaitLineClick:
            if (cur < 0) {
                m_host.DebugMessage(Sjis(kNoWindowForClick));
                return;
            }
            if (WindowButtonHit(fromPlayer, false)) return;
            StopVoiceOnClickSetting();
            if (!CurrentShown()) return;
            if (m_host.ClickMarkDrawn(cur)) m_host.EraseClickMark(cur);
            m_host.SetWaitState(kWaitNone);
            break;
        case kWaitPageClick:
            if (cur < 0) {
                m_host.DebugMessage(Sjis(kNoWindowForClick));
                return;
            }
            if (!CurrentShown()) return;
            if (mode == kAdvanceSkipToChoice) m_host.CheckMenuItem(kMenuSkipToChoice, false);
            SetMode(kAdvanceNormal);
            if (WindowButtonHit(fromPlayer, false)) return;
            StopVoiceOnClickSetting();
            m_host.ClearPage(cur);
            m_host.SetWaitState(kWaitNone);
            break;
        case kWaitChoice:
            if (!fromPlayer) return;
            if (cur < 0) {
                m_host.DebugMessage(Sjis(kNoWindowForChoice));
                return;
            }
            if (CurrentShown() && !WindowButtonHit(fromPlayer, false)) ChooseChoice();
            break;
        case kWaitButton:
            if (fromPlayer) ScriptButtonPressRelease(false);
            break;
        case kWaitTyping:
            if (mode != kAdvanceOff) {
                if (mode == kAdvanceSkipToChoice) m_host.CheckMenuItem(kMenuSkipToChoice, false);
                SetMode(kAdvanceFinishPage);
            }
            break;
        case kWaitModeChange:
            m_host.StopMovie();
            m_host.SetWaitState(kWaitNone);
            break;
        default:
            break;
    }
}

int CPlayerActions::WindowButtonHit(bool fromPlayer, bool pressPhase) {
    const int cur = m_host.CurrentWindow();
    if (cur < 0) return 0;
    const Point p = m_host.CursorScene();
    const Point wp = m_host.WindowPos(cur);
    int hit = -1;
    WindowButtonInfo info;
    for (int b = 0; b < m_host.WindowButtonCount(cur); ++b) {
        info = m_host.WindowButton(cur, b);
        if (info.state == kButtonDisabled) continue;
        if (info.rect.Frame().Moved(wp).Contains(p)) {
            hit = b;
            break;
        }
    }
    if (hit < 0) return 0;
    if (!fromPlayer) return 1;  // a wheel advance over a button does nothing
    m_host.DrawWindowButton(cur, hit, 2, true);
    m_host.SetWindowButtonPressed(cur, hit, 2);
    if (pressPhase) return 1;

    bool loaded = false;
    if (info.name == "savemenu") {
        if (m_host.OpenSaveScreen() && m_host.WaitState() == kWaitChoice) GlideToFirstChoice();
    } else if (info.name == "loadmenu") {
        loaded = m_host.OpenLoadScreen();
        if (m_host.WaitState() == kWaitChoice) GlideToFirstChoice();
    } else if (info.name == "calllog") {
        m_host.PostWheel(kWheelBack);
    } else if (info.name == "startskip") {
        m_host.PostCommand(kMenuSkipToChoice);
    } else if (info.name == "quicksave") {
        m_host.QuickSave();
    } else if (info.name == "quickload") {
        loaded = m_host.QuickLoad();
    }
    // A loaded game brings its own window state; the mark is left as it is.
    if (!loaded) m_host.SetWindowButtonPressed(cur, hit, 0);
    return 1;
}

void CPlayerActions::ChooseChoice() {
    const int h = m_host.HighlightedChoice();
    const int cur = m_host.CurrentWindow();
    if (h < 0 || h >= m_host.ChoiceCount() || cur < 0) return;
    const Rect r = m_host.ChoiceRect(h).strip.Moved(m_host.WindowPos(cur));
    // The choice is taken only where it is highlighted.
    if (!r.Contains(m_host.CursorScene())) return;
    m_host.SetWaitState(kWaitNone);
    m_host.SetResult(h);
    m_host.FinishChoice(h);
    const int mode = Mode();
    if (mode != kAdvanceOff) {
        StopVoiceOnClickSetting();
        if (mode == kAdvanceSkipToChoice) m_host.CheckMenuItem(kMenuSkipToChoice, false);
        if (mode != kAdvanceSkipCtrl) SetMode(kAdvanceNormal);
    }
}

int CPlayerActions::ScriptButtonPressRelease(bool pressPhase) {
    const Point p = m_host.CursorScene();
    for (int i = 0; i < m_host.ScriptButtonCount(); ++i) {
        const ScriptButtonInfo b = m_host.ScriptButton(i);
        if (b.state == kButtonDisabled) continue;
        if (b.rect.Frame().Contains(p)) {
            m_host.SetScriptButtonState(i, 2);
            if (pressPhase) return 1;
            m_host.SetResult(i);
            m_host.SetWaitState(kWaitNone);
        } else if (b.state == 2) {
            m_host.SetScriptButtonState(i, 0);
        }
    }
    return 0;
}

// ---- cancel and keys ----

void CPlayerActions::CancelRelease() {
    if (Mode() == kAdvanceSkipToChoice) {
        EndSkipToChoice();
        return;
    }
    const uint32_t w = m_host.WaitState();
    if (w == kWaitButton) {
        const int value = m_host.CancelValue();
        if (value != -1) {
            m_host.SetResult(value);
            m_host.SetWaitState(kWaitNone);
        }
    } else if (w == kWaitBacklog) {
        LeaveBacklog();
    } else if (ClickOrChoiceWait(w)) {
        ToggleWindows();
    }
}

void CPlayerActions::KeyAction(uint32_t k) {
    const uint32_t w = m_host.WaitState();
    switch (k) {
        case key::kUp:
        case key::kDown: {
            const int cur = m_host.CurrentWindow();
            if (cur < 0) {
                m_host.DebugMessage(Sjis(kNoWindowForChoice));
                return;
            }
            if (m_host.WindowShown(cur) == kWindowHidden) return;
            if (w == kWaitChoice)
                MoveChoiceHighlight(k == key::kUp);
            else if (w == kWaitButton)
                SelectScriptButton(k == key::kUp);
            return;
        }
        case key::kControl:
            if (Mode() != kAdvanceOff) {
                SetMode(kAdvanceSkipCtrl);
                m_host.CheckMenuItem(kMenuSkipToChoice, false);
                SkipNow();
            }
            return;
        case key::kPageUp:
            m_host.PostWheel(kWheelBack);
            return;
        case key::kPageDown:
            m_host.PostWheel(kWheelForward);
            return;
        case key::kHome:
        case key::kEnd:
            if (CurrentShown() && (ClickOrChoiceWait(w) || w == kWaitBacklog)) {
                if (k == key::kHome)
                    BacklogOldest();
                else
                    BacklogNewest();
            }
            return;
        case key::kCancel:
            CancelRelease();
            return;
        default:
            return;
    }
}

void CPlayerActions::MoveChoiceHighlight(bool up) {
    const int n = m_host.ChoiceCount();
    if (n < 1) return;
    const int old = m_host.HighlightedChoice();
    int next;
    if (old < 0 || old >= n)
        next = 0;
    else if (up)
        next = old == 0 ? -1 : old - 1;
    else
        next = old == n - 1 ? -1 : old + 1;
    if (next < 0) return;  // up on the first and down on the last do nothing
    m_host.SetHighlightedChoice(next);
    if (old >= 0 && old < n && old != next) m_host.RedrawChoice(old);
    m_host.RedrawChoice(next);
    const Point wp = m_host.WindowPos(m_host.CurrentWindow());
    const Rect r = m_host.ChoiceRect(next).strip;
    m_host.WarpCursor({wp.x + r.x + 4, wp.y + r.Bottom() - 1 - 4});
}

void CPlayerActions::SelectScriptButton(bool up) {
    std::vector<int> enabled;
    int under = -1;
    const Point p = m_host.CursorScene();
    for (int i = 0; i < m_host.ScriptButtonCount(); ++i) {
        const ScriptButtonInfo b = m_host.ScriptButton(i);
        if (b.state == kButtonDisabled || b.rect.strip.width == 0 || b.rect.strip.height == 0)
            continue;
        if (under < 0 && b.rect.Frame().Contains(p)) under = static_cast<int>(enabled.size());
        enabled.push_back(i);
    }
    if (enabled.empty()) return;
    const int n = static_cast<int>(enabled.size());
    const int pick = under < 0 ? 0 : up ? (under + n - 1) % n : (under + 1) % n;
    const Rect r = m_host.ScriptButton(enabled[pick]).rect.Frame();
    m_host.WarpCursor({r.x + r.width / 2, r.y + r.height / 2});
}

// ---- wheel and hover ----

void CPlayerActions::WheelAction(uint32_t wheelWord) {
    const uint32_t w = m_host.WaitState();
    if (!CurrentShown() || !(ClickOrChoiceWait(w) || w == kWaitBacklog)) return;
    const int16_t delta = static_cast<int16_t>(wheelWord >> 16);
    const bool inBacklog = w == kWaitBacklog;
    if (delta < 0) {
        if (inBacklog)
            BacklogPageForward();
        else
            DecideRelease(false);
    } else {
        if (inBacklog)
            BacklogPageBack();
        else
            BacklogNewestOnEntry();
    }
}

void CPlayerActions::Hover() {
    if (!m_host.WindowActive()) return;
    const Point p = m_host.CursorScene();
    if (m_host.FullScreen()) m_host.ShowMenuBar(p.y <= 0);

    const uint32_t w = m_host.WaitState();
    const int cur = m_host.CurrentWindow();
    if (ClickOrChoiceWait(w) && CurrentShown()) {
        const Point wp = m_host.WindowPos(cur);
        const int count = m_host.WindowButtonCount(cur);
        int last = -1;
        for (int b = 0; b < count; ++b) {
            const WindowButtonInfo info = m_host.WindowButton(cur, b);
            if (info.state != kButtonDisabled && info.rect.Frame().Moved(wp).Contains(p)) last = b;
        }
        for (int b = 0; b < count; ++b) {
            const WindowButtonInfo info = m_host.WindowButton(cur, b);
            if (info.state == kButtonDisabled) continue;
            const bool under = info.rect.Frame().Moved(wp).Contains(p);
            if (b == last) {
                m_host.DrawWindowButton(cur, b, info.pressed == 2 ? 2 : 1, false);
                m_host.DrawWindowButtonPicture(cur, b, true);
            } else if (!under) {
                m_host.DrawWindowButton(cur, b, 0, false);
                m_host.DrawWindowButtonPicture(cur, b, false);
            }
        }
        if (count > 0) m_host.ShowCollectedAreas();
    }
    if (w == kWaitChoice && cur >= 0 && m_host.WindowShown(cur) != kWindowHidden) {
        const Point wp = m_host.WindowPos(cur);
        int found = -1;
        for (int i = 0; i < m_host.ChoiceCount() && found < 0; ++i) {
            if (m_host.ChoiceRect(i).strip.Moved(wp).Contains(p)) found = i;
        }
        const int old = m_host.HighlightedChoice();
        if (found != old) {
            m_host.SetHighlightedChoice(found);
            if (old >= 0) m_host.RedrawChoice(old);
            if (found >= 0) m_host.RedrawChoice(found);
        }
    }
    if (w == kWaitButton) {
        for (int i = 0; i < m_host.ScriptButtonCount(); ++i) {
            const ScriptButtonInfo b = m_host.ScriptButton(i);
            if (b.state == kButtonDisabled) continue;
            const bool under = b.rect.Frame().Contains(p);
            if (under) {
                if (b.state == 2) break;
                if (b.state != 1) m_host.SetScriptButtonState(i, 1);
            } else if (b.state == 1) {
                m_host.SetScriptButtonState(i, 0);
            }
        }
    }
    if (w == kWaitBacklog && BacklogShown()) {
        for (int k = 0; k < 5; ++k) {
            const bool under = InsideStrict(p, m_host.BacklogButton(k).Frame());
            int& state = m_s.backlogButtons[k];
            state = under ? (state == 2 ? 2 : 1) : 0;
            m_host.DrawBacklogButton(k, state);
        }
        const int hovered = VoicedEntryUnderCursor();
        if (hovered != m_s.lastHovered) {
            m_s.lastHovered = hovered;
            m_host.DrawBacklogPage(m_s.backlogPos, hovered);
        }
    }
}

// ---- skipping ----

void CPlayerActions::SkipNow() {
    m_host.StopVoice();
    // Only the script's wait for the effect ends (the backlog stays): a click, page or choice
    // wait cut short here would lose its page bookkeeping or the choice's result.
    if (m_host.EffectWaitMode() && m_host.EffectPlaying() && m_host.WaitState() == kWaitEffect)
        m_host.SetWaitState(kWaitNone);
    m_host.StopEffect();
    const int cur = m_host.CurrentWindow();
    switch (m_host.WaitState()) {
        case kWaitPause:
            if (CurrentHiddenByPlayer())
                SetMode(kAdvanceNormal);
            else
                m_host.SetWaitState(kWaitNone);
            break;
        case kWaitLineClick:
            if (CurrentHiddenByPlayer()) {
                SetMode(kAdvanceNormal);
            } else {
                if (cur >= 0 && m_host.ClickMarkDrawn(cur)) m_host.EraseClickMark(cur);
                m_host.SetWaitState(kWaitNone);
            }
            break;
        case kWaitPageClick:
            if (CurrentHiddenByPlayer()) {
                SetMode(kAdvanceNormal);
            } else {
                m_host.EndPageWait();
                m_host.ClearNameLabel();
            }
            break;
        default:
            break;
    }
}

void CPlayerActions::SkipToChoiceToggle() {
    if (Mode() == kAdvanceSkipToChoice) {
        EndSkipToChoice();
        return;
    }
    const uint32_t w = m_host.WaitState();
    if (w == kWaitChoice || w == kWaitBacklog) return;
    if ((w == kWaitLineClick || w == kWaitPageClick) && AnyHiddenByPlayer()) return;
    SetMode(kAdvanceSkipToChoice);
    SkipNow();
    // The check mirrors the mode: a skip that ended at once (a pause or click wait with the
    // window hidden) leaves it clear.
    if (Mode() == kAdvanceSkipToChoice) m_host.CheckMenuItem(kMenuSkipToChoice, true);
}

// ---- backlog ----

// The page in progress counts as a page: the newest entry closes a page for every operation.
bool CPlayerActions::ClosesPage(int i) const {
    const int n = m_host.BacklogCount();
    return i >= 0 && i < n && (i == n - 1 || m_host.BacklogEntry(i).closesPage);
}

int CPlayerActions::LastClosingAtOrBefore(int index) const {
    for (int i = index; i >= 0; --i)
        if (ClosesPage(i)) return i;
    return -1;
}

int CPlayerActions::PageStartBefore(int closing) const {
    const int prev = LastClosingAtOrBefore(closing - 1);
    return prev < 0 ? 0 : prev + 1;
}

int CPlayerActions::PageEnd(int from) const {
    for (int i = from; i < m_host.BacklogCount(); ++i)
        if (ClosesPage(i)) return i;
    return -1;
}

void CPlayerActions::EnterBacklog() {
    m_s.savedWait = m_host.WaitState();
    m_host.SetWaitState(kWaitBacklog);
    m_host.RedrawSceneWithoutWindows();
    m_s.backlogButtons.fill(0);
    m_host.SetBacklogMenuState(true);
}

void CPlayerActions::ShowBacklogPage() {
    m_host.DrawBacklogPage(m_s.backlogPos, m_s.lastHovered);
    m_host.PumpWait(2);
    m_host.SetBacklogMenuState(true);
}

void CPlayerActions::BacklogNewestOnEntry() {
    const int closing = LastClosingAtOrBefore(m_host.BacklogCount() - 1);
    if (closing < 0) return;
    m_s.backlogPos = PageStartBefore(closing);
    EnterBacklog();
    ShowBacklogPage();
}

void CPlayerActions::BacklogPageBack() {
    const int closing = LastClosingAtOrBefore(m_s.backlogPos - 1);
    if (closing >= 0) m_s.backlogPos = PageStartBefore(closing);
    ShowBacklogPage();
}

void CPlayerActions::BacklogPageForward() {
    const int end = PageEnd(m_s.backlogPos);
    const int next = end < 0 ? -1 : end + 1;
    if (next < 0 || next >= m_host.BacklogCount() || PageEnd(next) < 0) {
        LeaveBacklog();
        return;
    }
    m_s.backlogPos = next;
    ShowBacklogPage();
}

void CPlayerActions::BacklogOldest() {
    if (m_host.BacklogCount() < 1) return;
    if (!BacklogShown()) EnterBacklog();
    m_s.backlogPos = 0;
    m_host.RedrawSceneWithoutWindows();
    ShowBacklogPage();
}

void CPlayerActions::BacklogNewest() {
    const int closing = LastClosingAtOrBefore(m_host.BacklogCount() - 1);
    if (closing < 0) return;
    const int start = PageStartBefore(closing);
    if (!BacklogShown()) EnterBacklog();
    m_s.backlogPos = start;
    ShowBacklogPage();
}

void CPlayerActions::LeaveBacklog() {
    m_host.RedrawSceneWithWindows();
    m_host.SetWaitState(m_s.savedWait);
    m_host.RedrawCurrentWindow();
    m_host.ShowWholeScreen();
    if (m_s.savedWait == kWaitChoice) GlideToFirstChoice();
    m_host.StopBacklogVoice();
    m_s.backlogPos = -1;
    m_s.savedWait = 0;
    m_host.SetBacklogMenuState(false);
}

bool CPlayerActions::BacklogButtonsHit(bool pressPhase) {
    const Point p = m_host.CursorScene();
    bool hitAny = false;
    for (int k = 0; k < 5 && BacklogShown(); ++k) {
        int& state = m_s.backlogButtons[k];
        if (!InsideStrict(p, m_host.BacklogButton(k).Frame())) {
            state = 0;
            m_host.DrawBacklogButton(k, 0);
            continue;
        }
        state = 2;
        m_host.DrawBacklogButton(k, 2);
        if (pressPhase) return true;
        hitAny = true;
        state = 0;
        switch (k) {
            case 0:
                m_host.PumpWait(4);
                m_host.PostWheel(kWheelBack);
                break;
            case 1:
                m_host.PumpWait(4);
                m_host.PostWheel(kWheelForward);
                break;
            case 2:
                BacklogOldest();
                break;
            case 3:
                BacklogNewest();
                break;
            default:
                CancelRelease();
                break;
        }
        if (BacklogShown()) m_host.DrawBacklogButton(k, 0);
    }
    return hitAny;
}

int CPlayerActions::VoicedEntryUnderCursor() {
    if (!BacklogShown()) return -1;
    const Point p = m_host.CursorScene();
    const int end = PageEnd(m_s.backlogPos);
    int found = -1;
    for (int i = m_s.backlogPos; i >= 0 && i <= end; ++i) {
        const BacklogEntryInfo e = m_host.BacklogEntry(i);
        if (!e.voice.empty() && InsideStrict(p, e.place)) found = i;
    }
    return found;
}

void CPlayerActions::VoiceReplay() {
    if (!BacklogShown()) return;
    const Point p = m_host.CursorScene();
    const int end = PageEnd(m_s.backlogPos);
    for (int i = m_s.backlogPos; i >= 0 && i <= end; ++i) {
        const BacklogEntryInfo e = m_host.BacklogEntry(i);
        if (!e.voice.empty() && InsideStrict(p, e.place)) m_host.PlayBacklogVoice(e.voice);
    }
}

}  // namespace qor
