// The engine core's side of the player actions.
#include "app/core_action_host.h"

#include "app/qor_base.h"
#include "graphics/blit.h"
#include "platform/text_codec.h"

#include <algorithm>

namespace qor {

// Carries out what the player actions ask for on the engine core, the scene, the text callbacks,
// the choice table and the sound channels. Without a scene, a choice table or a sound manager,
// queries give an empty or neutral answer and orders do nothing. Button drawing has two stages:
// the pixels change in the front screen, then Show passes the changed rectangle to ShowRect.
// Window buttons may instead go through Collect, which merges several areas until
// ShowCollectedAreas shows them in one step, so a caller that draws that way has to end with that
// call.
uint32_t CoreActionHost::WaitState() { return m_core.Frame().waitState; }
void CoreActionHost::SetWaitState(uint32_t state) { m_core.Frame().waitState = state; }
int CoreActionHost::TextAdvanceMode() { return m_core.Frame().textAdvanceMode; }
void CoreActionHost::SetTextAdvanceMode(int mode) { m_core.Frame().textAdvanceMode = mode; }

// The index is checked against the table's capacity, not against the current number of choices.
// The last field is the frame count, 1 here because a choice is a single picture.
ButtonRect CoreActionHost::ChoiceRect(int index) {
    if (!choices || index < 0 || index >= kMaxChoices) return {};
    const ChoiceRecord& r = choices->records[index];
    return {r.x, r.y, r.width, r.height, 1};
}

// The window is asked for on each call rather than kept, so a change of choice window takes effect
// at once.
void CoreActionHost::RedrawChoice(int index) {
    if (IChoiceWindow* w = choiceWindow ? choiceWindow() : nullptr; w && choices) w->RedrawChoice(*choices, index);
}

// The text layer is told first, while the table still holds the choices. Clearing the count
// afterwards makes ChoiceCount report 0.
void CoreActionHost::FinishChoice(int index) {
    if (text.finishChoice) text.finishChoice(index);
    if (!choices) return;
    choices->count = 0;
    choices->highlighted = 0;
}

int CoreActionHost::FrameLoopPass() { return m_core.FrameLoopPass(); }
void CoreActionHost::FrameUpdate() { m_core.FrameUpdate(); }

// Keeps the frame loop running for at least 15 ms per round, so times = 3 takes 45 ms or more.
// Zero or a negative number runs no pass at all, and a pass that returns 0 ends the whole wait
// early.
void CoreActionHost::PumpWait(int times) {
    platform::IClock& clock = m_platform.clock();
    for (int i = 0; i < times; ++i) {
        // The unsigned difference from this start stays right when the millisecond counter wraps
        // around.
        const uint32_t start = clock.NowMs();
        do {
            if (!m_core.FrameLoopPass()) return;
        } while (clock.NowMs() - start < 15);
    }
}

void CoreActionHost::PostWheel(uint32_t word) {
    m_platform.queue().Post({platform::Msg::MouseWheel, word});
}

void CoreActionHost::PostCommand(int id) {
    m_platform.queue().Post({platform::Msg::Command, static_cast<uintptr_t>(id)});
}

void CoreActionHost::DebugMessage(std::string_view sjisText) {
    m_platform.boxes().Show(Sjis("デバッグ"), sjisText, platform::BoxButtons::Ok,
                            platform::BoxIcon::None);
}

// The stored input position is written by hand next to the real cursor move, and the key manager
// is refreshed last. CursorScene reads the key manager's point, so without these steps it could
// still give the old place.
void CoreActionHost::WarpCursor(Point scene) {
    const Point client = ToClient(scene, presenter);
    m_platform.video().WarpCursor(client.x, client.y);
    m_platform.input().cursorX = client.x;
    m_platform.input().cursorY = client.y;
    m_keys.RefreshCursorPoint();
}

// Only sets the target. The target is in scene coordinates but the start is the raw client
// position, which is why the presenter area is handed over too.
void CoreActionHost::GlideCursor(Point scene) {
    const auto& in = m_platform.input();
    m_keys.Mouse().SetTarget(scene, {in.cursorX, in.cursorY}, m_platform.video().IsActive(),
                             presenter);
}

void CoreActionHost::ShowWholeScreen() { m_core.ShowWholeScreen(); }

// ---- the scene's windows and buttons ----

namespace {

// The part of `target` inside a rectangle, clipped to it: drawing into it stays there.
CBuffer Part(const CBuffer& target, int x, int y, int w, int h) {
    // With x = -5 and w = 20 the view starts at 0 and is 15 pixels wide, so a caller must measure
    // its offsets from the clipped corner. Pixels take 4 bytes each, rows are Pitch() bytes apart,
    // and a rectangle wholly outside gives an empty buffer.
    const int x0 = std::max(x, 0), y0 = std::max(y, 0);
    const int x1 = std::min(x + w, target.Width()), y1 = std::min(y + h, target.Height());
    if (x1 <= x0 || y1 <= y0) return {};
    return CBuffer::View(target.Bits() + static_cast<size_t>(y0) * target.Pitch() + x0 * 4, x1 - x0, y1 - y0,
                         target.Pitch(), target.VectorFlag());
}

// The height covers the whole strip of frames: framesMinus1 = 2 with frames 30 high gives height
// 90 and 3 frames.
ButtonRect RectOf(const PictureObject& p) {
    return {p.x, p.y, p.width, p.FrameHeight() * (p.framesMinus1 + 1), p.framesMinus1 + 1};
}

}  // namespace

MessageWindow* CoreActionHost::Window(int w) {
    if (!scene || w < 0 || w >= static_cast<int>(scene->Tables().windows.size())) return nullptr;
    return &scene->Tables().windows[w];
}

int CoreActionHost::WindowCount() {
    const int n = scene ? static_cast<int>(scene->Tables().windows.size()) : 0;
    return StandIn() && n == 0 ? 1 : n;
}

int CoreActionHost::CurrentWindow() {
    if (StandIn()) return 0;
    return scene && scene->Tables().Current() ? scene->Tables().currentWindow : -1;
}

int CoreActionHost::WindowShown(int w) {
    if (StandIn() && w == 0) return shown::kShown;
    const MessageWindow* win = Window(w);
    return win ? win->state : shown::kOff;
}

Point CoreActionHost::WindowPos(int w) {
    if (StandIn()) return {};
    const MessageWindow* win = Window(w);
    return win ? Point{win->x, win->y} : Point{};
}

void CoreActionHost::SetWindowShown(int w, int state) {
    if (MessageWindow* win = Window(w)) win->state = state;
}

// Composes the scene and copies it to the front screen. The corners are inclusive, so 799 and 599
// cover 800x600.
void CoreActionHost::RedrawSceneWithoutWindows() {
    if (!scene) return;
    VirtualScreens& vs = m_core.Screens();
    scene->Compose(false);
    CopyRect(vs.scene, vs.front, 0, 0, 799, 599, 0, 0);
}

// The order matters: the fresh scene overwrites the front screen, the shown windows go over it,
// and the text comes last because the window drawing would cover it.
void CoreActionHost::RedrawSceneWithWindows() {
    if (!scene) return;
    VirtualScreens& vs = m_core.Screens();
    MessageWindow* cur = scene->Tables().Current();
    scene->Compose(cur && cur->state == shown::kShown);
    CopyRect(vs.scene, vs.front, 0, 0, 799, 599, 0, 0);
    for (MessageWindow& w : scene->Tables().windows)
        if (w.state == shown::kShown) scene->DrawWindow(w, vs.front, vs.front);
    if (text.redrawWindowText) text.redrawWindowText();
}

void CoreActionHost::RedrawCurrentWindow() {
    MessageWindow* cur = scene ? scene->Tables().Current() : nullptr;
    if (!cur || cur->state != shown::kShown) return;
    scene->DrawWindow(*cur, m_core.Screens().front, m_core.Screens().front);
    if (text.redrawWindowText) text.redrawWindowText();
}

// Answers from the window's state and its icon's frame count; no pixels are examined.
bool CoreActionHost::ClickMarkDrawn(int w) {
    const MessageWindow* win = Window(w);
    return win && win->state == shown::kShown && win->clickIcon.IconFrames() > 0;
}

void CoreActionHost::EraseClickMark(int w) {
    MessageWindow* win = Window(w);
    if (!win || win->clickIcon.IconFrames() <= 0) return;
    // What lies under the icon: the picture of the base screen and the window's frame over it.
    const VirtualScreens& vs = m_core.Screens();
    // The icon's place is relative to its window. A window at (40, 400) with an icon at (700, 120)
    // and width 24 gives x 740 to 763 and y 520 to 543.
    const int x = win->x + win->clickIcon.x, y = win->y + win->clickIcon.y, size = win->clickIcon.width;
    CopyRect(vs.base, vs.front, x, y, x + size - 1, y + size - 1, x, y);
    if (win->frameObj.Shows()) {
        // Drawing into this cut-out repaints the frame under the icon alone and leaves the rest of
        // the window as it is. The frame's origin is therefore given relative to the cut-out's
        // clipped corner, and is often negative.
        CBuffer part = Part(vs.front, x, y, size, size);
        if (!part.Empty())
            scene->DrawObject(win->frameObj, win->x + win->frameX - std::max(x, 0), win->y + win->frameY - std::max(y, 0),
                              part, 0, 0, 255, false, false);
    }
    Show(x, y, size, size);
}

int CoreActionHost::WindowButtonCount(int w) {
    const MessageWindow* win = Window(w);
    return win ? static_cast<int>(win->buttons.size()) : 0;
}

// The rectangle is relative to the window, unlike that of a script button. A picture that does not
// show makes the button disabled whatever its own state, and a button never marked as pressed
// reports 0.
WindowButtonInfo CoreActionHost::WindowButton(int w, int b) {
    const MessageWindow* win = Window(w);
    if (!win || b < 0 || b >= static_cast<int>(win->buttons.size())) return {{}, kButtonDisabled, 0, {}};
    const qor::WindowButton& wb = win->buttons[b];
    const auto it = m_pressed.find({w, b});
    return {RectOf(wb.pic), wb.pic.Shows() ? wb.state : kButtonDisabled, it == m_pressed.end() ? 0 : it->second,
            wb.action};
}

// Keeps one bounding box with inclusive edges; right < left means empty. Adding (10, 10, 20, 20)
// and then (50, 5, 10, 10) gives x 10 to 59 and y 5 to 29, including the gap between them.
void CoreActionHost::Collect(int x, int y, int width, int height) {
    if (m_areaRight < m_areaLeft) {
        m_areaLeft = x, m_areaTop = y, m_areaRight = x + width - 1, m_areaBottom = y + height - 1;
        return;
    }
    m_areaLeft = std::min(m_areaLeft, x), m_areaTop = std::min(m_areaTop, y);
    m_areaRight = std::max(m_areaRight, x + width - 1), m_areaBottom = std::max(m_areaBottom, y + height - 1);
}

// Clips to the 800x600 picture and skips what lies wholly outside. Source and destination corners
// are the same.
void CoreActionHost::Show(int x, int y, int width, int height) {
    const int x1 = std::max(x, 0), y1 = std::max(y, 0);
    const int x2 = std::min(x + width - 1, 799), y2 = std::min(y + height - 1, 599);
    if (x2 >= x1 && y2 >= y1) m_core.Screens().ShowRect(x1, y1, x2, y2, x1, y1);
}

void CoreActionHost::ShowCollectedAreas() {
    if (m_areaRight >= m_areaLeft)
        Show(m_areaLeft, m_areaTop, m_areaRight - m_areaLeft + 1, m_areaBottom - m_areaTop + 1);
    // Marks the box as empty, so that the next Collect starts afresh instead of growing the old
    // area.
    m_areaRight = m_areaLeft - 1;
}

void CoreActionHost::DrawWindowButton(int w, int b, int frame, bool showNow) {
    MessageWindow* win = Window(w);
    if (!win || b < 0 || b >= static_cast<int>(win->buttons.size())) return;
    PictureObject& p = win->buttons[b].pic;
    if (!p.Shows()) return;
    const VirtualScreens& vs = m_core.Screens();
    const int x = win->x + p.x, y = win->y + p.y;
    scene->DrawButton(win, p, x, y, frame, vs.front, vs.scene);
    if (showNow) Show(x, y, p.width, p.FrameHeight());
    else Collect(x, y, p.width, p.FrameHeight());
}

// Restores the base screen under the label first, so drawn = false erases it and drawn = true does
// not paint it over itself. The area is only collected here.
void CoreActionHost::DrawWindowButtonPicture(int w, int b, bool drawn) {
    MessageWindow* win = Window(w);
    if (!win || b < 0 || b >= static_cast<int>(win->buttons.size()) || !win->buttons[b].label) return;
    PictureObject& l = *win->buttons[b].label;
    if (!l.Shows()) return;
    const VirtualScreens& vs = m_core.Screens();
    const int x = win->x + l.x, y = win->y + l.y;
    CopyRect(vs.base, vs.front, x, y, x + l.width - 1, y + l.height - 1, x, y);
    if (drawn) scene->DrawObject(l, x, y, vs.front, 0, 0, 255, false, false);
    Collect(x, y, l.width, l.height);
}

int CoreActionHost::ScriptButtonCount() { return scene ? static_cast<int>(scene->Tables().buttons.size()) : 0; }

ScriptButtonInfo CoreActionHost::ScriptButton(int i) {
    // This check covers a missing scene as well, since the count is then 0.
    if (i < 0 || i >= ScriptButtonCount()) return {{}, kButtonDisabled};
    const Button& b = scene->Tables().buttons[i];
    return {RectOf(b), b.Shows() ? b.frame : kButtonDisabled};
}

void CoreActionHost::SetScriptButtonState(int i, int state) {
    if (i < 0 || i >= ScriptButtonCount()) return;
    Button& b = scene->Tables().buttons[i];
    // Stored in the scene's table, where ScriptButton reads the state back.
    b.frame = static_cast<uint8_t>(state);
    const VirtualScreens& vs = m_core.Screens();
    scene->DrawButton(nullptr, b, b.x, b.y, state, vs.front, vs.scene);
    // The new frame covers the label the composition drew: it goes on again, shadow first.
    if (!b.label.empty() && scene->Text())
        scene->Text()->DrawButtonLabel(vs.front, b.x + b.labelX, b.y + b.labelY, b.label);
    Show(b.x, b.y, b.width, b.FrameHeight());
}

ButtonRect CoreActionHost::BacklogButton(int k) {
    if (!scene || k < 0 || k >= kBacklogButtons) return {};
    return RectOf(scene->Tables().backlog.buttons[k]);
}

void CoreActionHost::DrawBacklogButton(int k, int frame) {
    if (!scene || k < 0 || k >= kBacklogButtons) return;
    PictureObject& p = scene->Tables().backlog.buttons[k];
    if (!p.Shows()) return;
    const VirtualScreens& vs = m_core.Screens();
    // Raised for this single draw. A return placed before the reset would leave the scene in
    // backlog mode.
    scene->backlogMode = true;
    scene->DrawButton(nullptr, p, p.x, p.y, frame, vs.front, vs.scene);
    scene->backlogMode = false;
    Show(p.x, p.y, p.width, p.FrameHeight());
}

void CoreActionHost::PlayBacklogVoice(std::string_view voice) {
    if (m_core.Sound()) m_core.Sound()->channels.ReplayVoice(voice);
}

bool CoreActionHost::StopVoiceOnClick() {
    return m_core.Sound() && m_core.Sound()->settings.stopVoiceOnClick != 0;
}

void CoreActionHost::StopVoice() {
    if (m_core.Sound()) m_core.Sound()->channels.StopChannelSlot(kSlotVoice);
}

bool CoreActionHost::EffectWaitMode() {
    return m_core.Sound() && m_core.Sound()->channels.Memory().seMode == 3;
}

// Looks at the first effect slot only, the same one StopEffect stops.
bool CoreActionHost::EffectPlaying() {
    return m_core.Sound() && m_core.Sound()->manager.Slot(kSlotFirstEffect).Active();
}

void CoreActionHost::StopEffect() {
    if (m_core.Sound()) m_core.Sound()->channels.StopChannelSlot(kSlotFirstEffect);
}

}  // namespace qor
