// The player actions' host over the engine.
#include "app/adapters/action_host.h"

#include <algorithm>

#include "app/engine.h"
#include "app/qor_base.h"
#include "graphics/blit.h"
#include "platform/error_box.h"
#include "platform/text_codec.h"

namespace qor::adapters {

// Carries out the player actions' requests on the engine's parts, holding little itself: the
// buttons' pressed marks, one collected screen area and the presenter's area. Window, button and
// backlog numbers are checked against the scene's tables before use. Drawing goes to the front
// screen first and reaches the display in a second step, either at once through Show or later,
// when areas gathered by Collect are shown together by ShowCollectedAreas.
bool EndsBacklogPage(std::string_view text) {
    if (text.size() < 2) return false;
    const char tag = text[text.size() - 2], letter = text.back();
    return (tag == '\\' || tag == '@') && (letter == 'f' || letter == 'F');
}

uint32_t ActionHost::WaitState() {
    return m_e.frame.waitState;
}
void ActionHost::SetWaitState(uint32_t state) {
    m_e.frame.waitState = state;
}
int ActionHost::PlayMode() {
    return m_e.script.playMode;
}
int ActionHost::TextAdvanceMode() {
    return m_e.frame.textAdvanceMode;
}
void ActionHost::SetTextAdvanceMode(int mode) {
    m_e.frame.textAdvanceMode = mode;
}
void ActionHost::SetResult(int value) {
    m_e.script.SetRegInt(value);
}

int ActionHost::FrameLoopPass() {
    return m_e.core.FrameLoopPass();
}
void ActionHost::FrameUpdate() {
    m_e.core.FrameUpdate();
}

// Keeps the frame loop running while it waits. Each round lasts at least 15 ms and makes at least
// one pass, so 4 rounds take 60 ms or more; a count of zero or less returns at once.
void ActionHost::PumpWait(int times) {
    platform::IClock& clock = m_e.platform.clock();
    for (int i = 0; i < times; ++i) {
        const uint32_t start = clock.NowMs();
        do {
            // A zero from the loop ends the whole wait, not just this round.
            if (!m_e.core.FrameLoopPass()) return;
        } while (clock.NowMs() - start < 15);
    }
}

void ActionHost::PostWheel(uint32_t word) {
    m_e.platform.queue().Post({platform::Msg::MouseWheel, word});
}

void ActionHost::PostCommand(int id) {
    // The command is only queued here, so it is handled when the queue is read and not inside this
    // call.
    m_e.platform.queue().Post({platform::Msg::Command, static_cast<uintptr_t>(id)});
}

void ActionHost::DebugMessage(std::string_view sjisText) {
    ShowDebugMessage(m_e.platform, sjisText);
}

Point ActionHost::CursorScene() {
    return ToScene(m_e.keys.CursorPoint(), presenter);
}

void ActionHost::WarpCursor(Point scene) {
    m_e.keys.WarpTo(ToClient(scene, presenter));
    // The key manager keeps its own cursor point, so it is read again after the move; otherwise
    // CursorScene could still answer with the old place.
    m_e.keys.RefreshCursorPoint();
}

void ActionHost::GlideCursor(Point scene) {
    // The glide runs in the picture's area, as the key manager counts the cursor point.
    const auto& in = m_e.platform.input();
    // The input's y counts from above the picture, so the picture's top is taken off: with a top
    // of 20, a cursor at y 120 starts the glide from 100. The target is passed in scene
    // coordinates, along with the presenter's area.
    m_e.keys.Mouse().SetTarget(scene, {in.cursorX, in.cursorY - m_e.keys.PictureTop()},
                               m_e.platform.video().IsActive(), presenter);
}

void ActionHost::CheckMenuItem(int id, bool checked) {
    m_e.menu.Check(id, checked);
}

void ActionHost::SetBacklogMenuState(bool inBacklog) {
    m_e.menu.KeepTitleGrey(inBacklog);
}

bool ActionHost::FullScreen() {
    return m_e.display.FullScreen();
}

void ActionHost::ShowMenuBar(bool shown) {
    m_e.display.ShowMenuBarOverPicture(shown);
}

bool ActionHost::OpenSaveScreen() {
    return m_e.OpenSaveScreen();
}
bool ActionHost::OpenLoadScreen() {
    return m_e.OpenLoadScreen();
}

void ActionHost::QuickSave() {
    m_e.QuickSave();
}
bool ActionHost::QuickLoad() {
    return m_e.QuickLoad();
}

bool ActionHost::WindowActive() {
    return m_e.platform.video().IsActive();
}

void ActionHost::ShowWholeScreen() {
    m_e.core.ShowWholeScreen();
}

// ---- the text's page, choices and backlog ----

void ActionHost::ClearPage(int) {
    m_e.text.ClearPage();
}
void ActionHost::EndPageWait() {
    m_e.text.EndPageWait();
}
void ActionHost::ClearNameLabel() {
    m_e.text.State().nameLabel.clear();
}

int ActionHost::ChoiceCount() {
    return m_e.script.Choices().count;
}
int ActionHost::HighlightedChoice() {
    return m_e.script.Choices().highlighted;
}
void ActionHost::SetHighlightedChoice(int index) {
    m_e.script.Choices().highlighted = index;
}

ButtonRect ActionHost::ChoiceRect(int index) {
    // The limit is the size of the record table, not the number of choices now on offer, so the
    // caller keeps to ChoiceCount.
    if (index < 0 || index >= kMaxChoices) return {};
    const ChoiceRecord& r = m_e.script.Choices().records[index];
    // The last value is the number of frames, as in RectOf; a choice has one.
    return {{r.x, r.y, r.width, r.height}, 1};
}

void ActionHost::RedrawChoice(int index) {
    m_e.text.RedrawChoice(m_e.script.Choices(), index);
}

void ActionHost::FinishChoice(int index) {
    ChoiceTable& choices = m_e.script.Choices();
    // An index outside the table finishes the choice with an empty text, and the block is closed
    // all the same.
    m_e.text.FinishChoice(index >= 0 && index < kMaxChoices ? choices.records[index].text
                                                            : std::string());
    // The table is emptied only after the text has been taken from its record. From here on
    // ChoiceCount answers 0.
    choices.count = 0;
    choices.highlighted = 0;
}

int ActionHost::BacklogCount() {
    return static_cast<int>(m_e.text.State().backlog.size());
}

BacklogEntryInfo ActionHost::BacklogEntry(int i) {
    const auto& log = m_e.text.State().backlog;
    if (i < 0 || i >= static_cast<int>(log.size())) return {};
    const qor::BacklogEntry& e = log[i];
    return {e.place, e.voice, EndsBacklogPage(e.text)};
}

void ActionHost::DrawBacklogPage(int first, int) {
    // The page is drawn from the actions' own position and hover, so that a recomposition can
    // draw it again the same way.
    if (first < 0) return;
    // The first entry's number serves only as a check here: a negative one leaves the screen
    // alone, and any other redraws the player's screen and presents the whole picture.
    m_e.sceneText.RedrawPlayerScreen();
    m_e.screens.PresentRect(0, 0, 0, 0, kVsWidth, kVsHeight);
}

// ---- the scene's windows and buttons ----

namespace {

ButtonRect RectOf(const PictureObject& p) {
    // The height covers all frames stacked in the picture, not the one on screen: a frame height
    // of 30 with framesMinus1 at 2 gives a height of 90 and 3 frames. Code that shows a button
    // uses FrameHeight alone.
    return {{p.x, p.y, p.width, p.FrameHeight() * (p.framesMinus1 + 1)}, p.framesMinus1 + 1};
}

}  // namespace

MessageWindow* ActionHost::Window(int w) {
    auto& windows = m_e.scene.Tables().windows;
    // The pointer leads into the scene's own table, so fetch it again for each call and don't keep
    // it. Null stands for a number out of range, and callers must test for it.
    return w >= 0 && w < static_cast<int>(windows.size()) ? &windows[w] : nullptr;
}

int ActionHost::WindowCount() {
    return static_cast<int>(m_e.scene.Tables().windows.size());
}

int ActionHost::CurrentWindow() {
    // The stored number counts only while the table really has a current window; otherwise the
    // answer is -1.
    return m_e.scene.Tables().Current() ? m_e.scene.Tables().currentWindow : -1;
}

int ActionHost::WindowShown(int w) {
    const MessageWindow* win = Window(w);
    return win ? win->state : kWindowOff;
}

Point ActionHost::WindowPos(int w) {
    const MessageWindow* win = Window(w);
    return win ? Point{win->x, win->y} : Point{};
}

void ActionHost::SetWindowShown(int w, int state) {
    if (MessageWindow* win = Window(w)) win->state = state;
}

void ActionHost::RedrawSceneWithoutWindows() {
    VirtualScreens& vs = m_e.screens;
    m_e.scene.Compose(false);
    // The corners are inclusive, so 799 and 599 cover the full 800x600 picture.
    CopyRect(vs.scene, vs.front, 0, 0, 799, 599, 0, 0);
}

void ActionHost::RedrawSceneWithWindows() {
    VirtualScreens& vs = m_e.screens;
    Scene& scene = m_e.scene;
    MessageWindow* cur = scene.Tables().Current();
    // There may be no current window, and one that isn't in the shown state counts the same as
    // none for the composition.
    scene.Compose(cur && cur->state == kWindowShown);
    CopyRect(vs.scene, vs.front, 0, 0, 799, 599, 0, 0);
    // The order matters: the scene copy covers the whole front screen, the shown windows go over
    // it, and the text comes last so that no window hides it.
    for (MessageWindow& w : scene.Tables().windows)
        if (w.state == kWindowShown) scene.DrawWindow(w, vs.front, vs.front);
    m_e.sceneText.RedrawWindowText();
}

void ActionHost::RedrawCurrentWindow() {
    m_e.RedrawCurrentWindow();
}

bool ActionHost::ClickMarkDrawn(int w) {
    const MessageWindow* win = Window(w);
    // The answer is worked out from the window's state and the icon's frames; no record of the
    // last drawing is kept.
    return win && win->state == kWindowShown && win->clickIcon.IconFrames() > 0;
}

void ActionHost::EraseClickMark(int w) {
    MessageWindow* win = Window(w);
    if (!win || win->clickIcon.IconFrames() <= 0) return;
    const Rect icon{win->x + win->clickIcon.x, win->y + win->clickIcon.y, win->clickIcon.width,
                    win->clickIcon.width};
    // The icon's place is relative to the window, so a window at x 40 with its icon at 700 is
    // restored from x 740. The front screen is repaired before the area is shown.
    m_e.scene.RestoreUnderWindow(*win, icon, m_e.screens.front);
    Show(icon);
}

int ActionHost::WindowButtonCount(int w) {
    const MessageWindow* win = Window(w);
    return win ? static_cast<int>(win->buttons.size()) : 0;
}

WindowButtonInfo ActionHost::WindowButton(int w, int b) {
    const MessageWindow* win = Window(w);
    if (!win || b < 0 || b >= static_cast<int>(win->buttons.size()))
        return {{}, kButtonDisabled, 0, {}};
    const qor::WindowButton& wb = win->buttons[b];
    // Looked up with find so that asking about a button never adds an entry. A button that was
    // never marked reads as 0.
    const auto it = m_pressed.find({w, b});
    // A button whose picture isn't showing is reported as disabled, whatever state it holds.
    return {RectOf(wb.pic), wb.pic.Shows() ? wb.state : kButtonDisabled,
            it == m_pressed.end() ? 0 : it->second, wb.action};
}

// An area without width counts as nothing collected, whatever its height: the next one replaces it.
void ActionHost::Collect(Rect r) {
    // The union is one rectangle around both areas: 20 wide at x 10 and 20 wide at x 50 become 60
    // wide at x 10, so the gap between them is shown too.
    m_collected = m_collected.width > 0 ? m_collected.Union(r) : r;
}

void ActionHost::Show(Rect r) {
    const Rect c = r.Intersect({0, 0, kVsWidth, kVsHeight});
    // ShowRect takes inclusive corners, hence the minus one: an area at x 790 with width 20 is cut
    // to 790 through 799. An area wholly outside the picture shows nothing.
    if (!c.Empty()) m_e.screens.ShowRect(c.x, c.y, c.Right() - 1, c.Bottom() - 1, c.x, c.y);
}

void ActionHost::ShowCollectedAreas() {
    if (m_collected.width > 0) Show(m_collected);
    // Emptied after showing, so that the next hover doesn't show these areas again.
    m_collected = {};
}

void ActionHost::DrawWindowButton(int w, int b, int frame, bool showNow) {
    MessageWindow* win = Window(w);
    if (!win || b < 0 || b >= static_cast<int>(win->buttons.size())) return;
    PictureObject& p = win->buttons[b].pic;
    if (!p.Shows()) return;
    const VirtualScreens& vs = m_e.screens;
    const int x = win->x + p.x, y = win->y + p.y;
    m_e.scene.DrawButton(win, p, x, y, frame, vs.front, vs.scene);
    // With showNow false the new frame stays on the front screen until ShowCollectedAreas is
    // called, which lets several buttons change together.
    if (showNow)
        Show({x, y, p.width, p.FrameHeight()});
    else
        Collect({x, y, p.width, p.FrameHeight()});
}

void ActionHost::DrawWindowButtonPicture(int w, int b, bool drawn) {
    MessageWindow* win = Window(w);
    if (!win || b < 0 || b >= static_cast<int>(win->buttons.size()) || !win->buttons[b].label)
        return;
    PictureObject& l = *win->buttons[b].label;
    if (!l.Shows()) return;
    const VirtualScreens& vs = m_e.screens;
    const int x = win->x + l.x, y = win->y + l.y;
    // The base screen's pixels wipe the old label first. When drawn is false, this wipe is the
    // whole effect.
    CopyRect(vs.base, vs.front, x, y, x + l.width - 1, y + l.height - 1, x, y);
    if (drawn) m_e.scene.DrawObject(l, x, y, vs.front, 0, 0, 255, false, false);
    // Collected for the wipe as well as for the drawing, so either one needs ShowCollectedAreas to
    // become visible.
    Collect({x, y, l.width, l.height});
}

int ActionHost::ScriptButtonCount() {
    return static_cast<int>(m_e.scene.Tables().buttons.size());
}

ScriptButtonInfo ActionHost::ScriptButton(int i) {
    if (i < 0 || i >= ScriptButtonCount()) return {{}, kButtonDisabled};
    const Button& b = m_e.scene.Tables().buttons[i];
    // A script button's frame doubles as its state: SetScriptButtonState writes the same field
    // that is read here.
    return {RectOf(b), b.Shows() ? b.frame : kButtonDisabled};
}

void ActionHost::SetScriptButtonState(int i, int state) {
    if (i < 0 || i >= ScriptButtonCount()) return;
    Button& b = m_e.scene.Tables().buttons[i];
    // Kept in one byte, so states must lie between 0 and 255 to be read back unchanged.
    b.frame = static_cast<uint8_t>(state);
    const VirtualScreens& vs = m_e.screens;
    m_e.scene.DrawButton(nullptr, b, b.x, b.y, state, vs.front, vs.scene);
    // The new frame covers the label the composition drew: it goes on again, shadow first.
    if (!b.label.empty())
        m_e.sceneText.DrawButtonLabel(vs.front, b.x + b.labelX, b.y + b.labelY, b.label);
    Show({b.x, b.y, b.width, b.FrameHeight()});
}

ButtonRect ActionHost::BacklogButton(int k) {
    if (k < 0 || k >= kBacklogButtons) return {};
    return RectOf(m_e.scene.Tables().backlog.buttons[k]);
}

void ActionHost::DrawBacklogButton(int k, int frame) {
    if (k < 0 || k >= kBacklogButtons) return;
    PictureObject& p = m_e.scene.Tables().backlog.buttons[k];
    if (!p.Shows()) return;
    const VirtualScreens& vs = m_e.screens;
    // The flag is on just for this one draw and is false afterwards, so later scene drawing isn't
    // treated as backlog drawing.
    m_e.scene.backlogMode = true;
    m_e.scene.DrawButton(nullptr, p, p.x, p.y, frame, vs.front, vs.scene);
    m_e.scene.backlogMode = false;
    Show({p.x, p.y, p.width, p.FrameHeight()});
}

void ActionHost::PlayBacklogVoice(std::string_view voice) {
    m_e.sound.channels.ReplayVoice(voice);
}

bool ActionHost::StopVoiceOnClick() {
    return m_e.sound.settings.stopVoiceOnClick != 0;
}

void ActionHost::StopVoice() {
    m_e.sound.channels.StopChannelSlot(kSlotVoice);
}

bool ActionHost::EffectWaitMode() {
    return m_e.sound.channels.Memory().seMode == 3;
}

bool ActionHost::EffectPlaying() {
    // Looks at the first effect slot only, the same slot that StopEffect stops.
    return m_e.sound.manager.Slot(kSlotFirstEffect).Active();
}

int ActionHost::CancelValue() {
    return m_e.scene.Tables().clickedButton;
}

void ActionHost::StopEffect() {
    m_e.sound.channels.StopChannelSlot(kSlotFirstEffect);
}

}  // namespace qor::adapters
