// The message text's host over the engine.
#include "app/adapters/text_host.h"

#include <algorithm>

#include "app/engine.h"
#include "graphics/blit.h"
#include "platform/error_box.h"
#include "platform/text_codec.h"

namespace qor::adapters {

namespace {

// Both the name and the tag have to match. A variable of another type counts as not found, so the
// callers move on to the next list instead of reading a field that the variable does not use.
const NamedValue* FindTyped(NamedValueList& list, std::string_view name, char tag) {
    const NamedValue* v = list.Find(name);
    return v && v->tag == tag ? v : nullptr;
}

}  // namespace

// The innermost context hides a variable of the same name in Variables() only when its own one is
// a string: an integer "x" in the context leaves a string "x" in Variables() visible.
std::optional<std::string> TextHost::StringVariable(std::string_view name) {
    ScriptEngine& script = m_e.script;
    if (const NamedValue* v = FindTyped(script.Innermost().vars, name, kTagString)) return v->s;
    if (const NamedValue* v = FindTyped(script.Variables(), name, kTagString)) return v->s;
    return std::nullopt;
}

std::optional<int32_t> TextHost::IntVariable(std::string_view name, bool contextFirst) {
    ScriptEngine& script = m_e.script;
    // With contextFirst false the context's variables are left out altogether, not searched
    // second.
    if (contextFirst)
        if (const NamedValue* v = FindTyped(script.Innermost().vars, name, kTagInt)) return v->i;
    if (const NamedValue* v = FindTyped(script.Variables(), name, kTagInt)) return v->i;
    return std::nullopt;
}

bool TextHost::NextLineEmpty() {
    ExecContext& c = m_e.script.Innermost();
    // This test has to come before std::next, because stepping past the end iterator is undefined.
    // On the last line the answer is false too: having no next line is not the same as an empty
    // one.
    if (!c.lines || c.node == c.lines->end()) return false;
    auto next = std::next(c.node);
    return next != c.lines->end() && next->s.empty();
}

bool TextHost::CurrentLineRead() {
    return m_e.script.IsRead();
}
void TextHost::MarkCurrentLineRead() {
    m_e.script.MarkRead();
}
int TextHost::PlayMode() {
    return m_e.script.playMode;
}

void TextHost::SetSaveLoadEnabled(bool enabled) {
    m_e.script.saveEnabled = m_e.script.loadEnabled = enabled ? 1 : 0;
}

// Kind 0 is never stored as an operation; it pops the current one. Any other kind is set with an
// empty second member.
void TextHost::SetCurrentOperation(int kind) {
    if (kind == 0)
        m_e.script.PopOperation();
    else
        m_e.script.SetOperation(Operation{kind, {}});
}

bool TextHost::ReadColouring() {
    return m_e.script.readColouring != 0;
}
bool TextHost::SkipReadOnly() {
    return m_e.settings.skipReadOnly != 0;
}

// The text layer ends the skip itself (the mode goes back to normal); the menu's mark follows.
void TextHost::StopSkipToChoice() {
    m_e.menu.Check(kMenuSkipToChoice, false);
}

ITextHost::AutoWaits TextHost::AutoAdvanceWaits() {
    const SystemSettings& s = m_e.settings;
    return {s.autoCharWaitMs, s.autoAddedWaitS, s.autoMinWaitS};
}

int TextHost::WindowCount() {
    return int(m_e.scene.Tables().windows.size());
}
TextWindow* TextHost::Window(int index) {
    return Record(index);
}
TextWindow* TextHost::BacklogWindow() {
    return &m_e.scene.Tables().backlog.window;
}
int TextHost::CurrentWindowIndex() {
    return m_e.scene.Tables().currentWindow;
}
void TextHost::SetCurrentWindowIndex(int index) {
    m_e.scene.Tables().currentWindow = index;
}

// The range check for the methods that take a window index: with 3 windows, 0 to 2 give a record
// and -1 or 3 give null. Each caller here looks the record up again and handles null.
MessageWindow* TextHost::Record(int index) {
    auto& windows = m_e.scene.Tables().windows;
    return index >= 0 && index < int(windows.size()) ? &windows[index] : nullptr;
}

void TextHost::DrawWindow(int index) {
    MessageWindow* w = Record(index);
    if (!w) return;
    // The window comes on without a fade over the settled scene. The base screen keeps the scene
    // without it: the wait icons and the page clear restore from there and draw the frame again.
    VirtualScreens& vs = m_e.screens;
    w->state = kWindowShown;
    m_e.scene.Compose(true);
    // CopyRect takes the right and bottom edges inclusively, hence the - 1, while PresentRect
    // below takes a width and a height.
    CopyRect(vs.scene, vs.front, 0, 0, kVsWidth - 1, kVsHeight - 1, 0, 0);
    CopyRect(vs.scene, vs.base, 0, 0, kVsWidth - 1, kVsHeight - 1, 0, 0);
    // Drawn after both copies: the copy to the front screen would wipe the window out, and a
    // window drawn earlier into the scene screen would end up in the base screen as well.
    m_e.scene.DrawWindow(*w, vs.front, vs.front);
    m_e.scene.Compose(false);
    vs.PresentRect(0, 0, 0, 0, kVsWidth, kVsHeight);
}

void TextHost::ClearWindowText(int index) {
    MessageWindow* w = Record(index);
    // A window that is not in the shown state is left alone, so clearing its text cannot bring its
    // frame onto the screen.
    if (!w || w->state != kWindowShown) return;
    VirtualScreens& vs = m_e.screens;
    m_e.scene.DrawWindow(*w, vs.base, vs.front);
    vs.PresentRect(w->x, w->y, w->x, w->y, w->width, w->height);
}

void TextHost::PlaceClickIcon(int index, int x, int y) {
    MessageWindow* w = Record(index);
    // The click icon moves with the text only if the window asks for it; otherwise it keeps its
    // place. The page icon below has no such condition.
    if (!w || !w->clickFollows) return;
    w->clickIcon.x = int16_t(x);
    w->clickIcon.y = int16_t(y);
}

void TextHost::PlacePageIcon(int index, int x, int y) {
    if (MessageWindow* w = Record(index)) {
        w->pageIcon.x = int16_t(x);
        w->pageIcon.y = int16_t(y);
    }
}

void TextHost::RedrawWholeScreen() {
    m_e.screens.PresentRect(0, 0, 0, 0, kVsWidth, kVsHeight);
}

bool TextHost::ChoiceShown() {
    // Both conditions count: a choice wait with an empty list has nothing to show, and a filled
    // list may belong to a choice that is not being waited for.
    return m_e.frame.waitState == kWaitChoice && m_e.script.Choices().count > 0;
}

// Changes the front screen only; nothing is presented here, so the caller has to show the area.
// With x 10 and width 5, columns 10 to 14 are copied.
void TextHost::RestoreArea(int x, int y, int width, int height) {
    if (width <= 0 || height <= 0) return;
    VirtualScreens& vs = m_e.screens;
    CopyRect(vs.base, vs.front, x, y, x + width - 1, y + height - 1, x, y);
}

void TextHost::DrawChoiceCell(int x, int y, int width, int height) {
    if (!m_e.cells.messageLoaded) return;
    Picture& cell = m_e.cells.message;
    // The cell is cut to the requested area but never stretched: a cell 200 wide in an area 300
    // wide leaves the last 100 columns as they were.
    Copy(m_e.screens.front, cell.View(nullptr),
         {x, y, std::min<int>(width, cell.width), std::min<int>(height, cell.height), 0, 0});
}

// Draws into the front screen and returns the area touched, which the caller still has to present.
// An empty rectangle means that nothing was drawn.
Rect TextHost::DrawNamePlate(int window) {
    MessageWindow* w = Record(window);
    const PictureObject& plate = m_e.scene.NamePlate();
    if (!w || !plate.Shows()) return {};
    // Where the plate covers the window, the window's frame lies under it, as in a window redraw.
    const Rect a{w->x, w->y - kNamePlateRise, plate.width, plate.height};
    m_e.scene.RestoreUnderWindow(*w, a, m_e.screens.front);
    m_e.scene.DrawNamePlate(*w, m_e.screens.front);
    return a;
}

void TextHost::HideNamePlate(int window) {
    MessageWindow* w = Record(window);
    const PictureObject& plate = m_e.scene.NamePlate();
    if (!w || !plate.Shows()) return;
    // This has to stay the same rectangle as in DrawNamePlate, or parts of the plate would be left
    // behind. Unlike drawing, hiding presents the area itself.
    const Rect a{w->x, w->y - kNamePlateRise, plate.width, plate.height};
    m_e.scene.RestoreUnderWindow(*w, a, m_e.screens.front);
    ShowRect(a.x, a.y, a.width, a.height);
}

Rect TextHost::DrawNameCell(int window, int x, int y) {
    MessageWindow* w = Record(window);
    if (!m_e.cells.nameLoaded || !w) return {};
    // Inside the window: the cell never covers what lies beside it.
    Picture& cell = m_e.cells.name;
    // The cell is cut at the window's right and bottom edges. For a window at x 100 with width
    // 600, a cell 80 wide placed at x 650 keeps 700 - 650 = 50 columns; from x 700 on nothing is
    // left and an empty rectangle is returned.
    const int width = std::min<int>(cell.width, w->x + w->width - x);
    const int height = std::min<int>(cell.height, w->y + w->height - y);
    if (width <= 0 || height <= 0) return {};
    Copy(m_e.screens.front, cell.View(nullptr), {x, y, width, height, 0, 0});
    return {x, y, width, height};
}

const CBuffer& TextHost::FrontScreen() {
    return m_e.screens.front;
}

void TextHost::ShowRect(int x, int y, int width, int height) {
    CUBitBlt blt(m_e.screens);
    blt.Add(x, y, x, y, width, height);
}

std::optional<std::string> TextHost::VoiceTag(std::string_view name) {
    std::string file = m_e.sound.channels.VoiceFromText(name);
    // An empty file name means the tag gave no voice, which the text layer sees as nullopt.
    if (file.empty()) return std::nullopt;
    return file;
}

void TextHost::DebugMessage(std::string_view textSjis) {
    ShowDebugMessage(m_e.platform, textSjis);
}

}  // namespace qor::adapters
