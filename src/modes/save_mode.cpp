// The save and load screens: their layout, drawing, keys and the yes/no panel.
#include "modes/save_mode.h"

#include "graphics/blit.h"
#include "modes/mode_picture.h"
#include "modes/scoped_font.h"
#include "persistence/save_slots.h"
#include "platform/text_codec.h"

namespace qor {

using namespace save_item;

namespace {

// The layout of the 800x600 screen. Parts are cut from the parts picture (rows, page buttons, the
// back button, the newest mark) or from the yes/no picture (the panel and its buttons); a part
// has three looks one under the other: normal, under the pointer, pressed.
constexpr Rect kRow0{429, 46, 368, 48};
// Rows are 48 pixels tall, so a pitch of 50 leaves two between them. The last row starts at 46 + 9
// * 50 = 496 and ends at 544, clear of the back button at 560.
constexpr int kRowPitch = 50;
constexpr Rect kPage0{384, 6, 40, 32};
constexpr Rect kBackButton{659, 560, 136, 40};
constexpr Rect kQuickRow{24, 412, 368, 48};
// DrawPreview copies the thumbnail unscaled, so this area must keep the size of m_capture.
constexpr Rect kPreview{8, 66, 400, 300};
// The panel's picture is 184 tall and the three looks of its 40 pixel buttons follow below it,
// which gives the 304 rows that MakeSurfaces asks for.
constexpr Rect kPanel{236, 193, 336, 184};
constexpr Rect kYesButton{253, 307, 136, 40};
constexpr Rect kNoButton{411, 307, 136, 40};
// An offset from the row's corner, like the date and comment positions below, so it holds for
// every row.
constexpr Point kNewestMarkAt{308, 19};
constexpr Rect kNewestMarkPart{368, 120, 48, 24};
constexpr Point kDateAt{50, 8}, kCommentAt{92, 26};
constexpr COLORREF kTextColour = 0xFFFFFF;
constexpr int kModeFontHeight = 12;
constexpr uint32_t kCaretBlinkMs = 530;

// Where the part for an element's look lies in its picture.
Point PartOf(int item, int look) {
    // Rows and the quick row share one picture, 144 pixels for the three looks. The page buttons
    // start below that: item 12 under the pointer is cut from {80, 176}.
    if (item < kFirstPage || item == kQuick) return {0, 48 * look};
    if (item < kBack) return {40 * (item - kFirstPage), 144 + 32 * look};
    return {368, 40 * look};
}

// Edges included.
bool Inside(Rect r, Point p) {
    return p.x >= r.x && p.x <= r.Right() && p.y >= r.y && p.y <= r.Bottom();
}

Point Centre(Rect r) {
    return {r.x + r.width / 2, r.y + r.height / 2};
}

// kNone between and around the buttons. These ids overlap the row numbers, so they belong in
// m_yesNoItem and not in m_item.
int YesNoAt(Point p) {
    return Inside(kYesButton, p) ? kYes : Inside(kNoButton, p) ? kNo : kNone;
}

// Where an arrow key takes the pointer on the panel: left from no to yes, right from yes to no,
// and every arrow from neither button to no.
int YesNoTarget(int from, uint32_t arrow) {
    // kNone as a result means that the pointer stays where it is, for example for up or down from
    // yes.
    if (from == kNone) return kNo;
    if (arrow == key::kLeft && from == kNo) return kYes;
    if (arrow == key::kRight && from == kYes) return kNo;
    return kNone;
}

}  // namespace

Rect SaveScreenElement(int item) {
    // Row 3 lies at y = 46 + 3 * 50 = 196.
    if (item >= kFirstRow && item < kFirstRow + kSaveRows)
        return kRow0.Moved({0, kRowPitch * (item - kFirstRow)});
    if (item >= kFirstPage && item < kFirstPage + kSavePages)
        return kPage0.Moved({kPage0.width * (item - kFirstPage), 0});
    if (item == kBack) return kBackButton;
    if (item == kQuick) return kQuickRow;
    // An empty rectangle stands for "no such element"; PaintElement and WarpTo test for it and do
    // nothing.
    return {};
}

int SaveScreenTarget(int item, SaveKey key, int page, bool loadScreen) {
    const int pageButton = kFirstPage + page, lastRow = kFirstRow + kSaveRows - 1;
    const bool row = item >= kFirstRow && item <= lastRow;
    const bool pageItem = item >= kFirstPage && item < kFirstPage + kSavePages;
    // From no element at all, any arrow leads to the top row, so the keys work wherever the mouse
    // was left.
    if (!row && !pageItem && item != kBack && item != kQuick) return kFirstRow;
    switch (key) {
        case SaveKey::Up:
            // Up from the top row leads to the button of the page shown, not to the nearest one:
            // on page 3 that is item 13.
            if (row) return item == kFirstRow ? pageButton : item - 1;
            if (item == kBack) return lastRow;
            return item == kQuick ? pageButton : item;
        case SaveKey::Down:
            if (row) return item == lastRow ? kBack : item + 1;
            return pageItem ? kFirstRow : item;
        case SaveKey::Left:
            if (row) return loadScreen ? kQuick : item;
            // The page buttons stop at both ends instead of wrapping round.
            return pageItem ? std::max(kFirstPage, item - 1) : item;
        case SaveKey::Right:
            if (pageItem) return std::min(kFirstPage + kSavePages - 1, item + 1);
            return item == kQuick ? kFirstRow : item;
    }
    return item;
}

CSaveMode::CSaveMode(const ModeLinks& links, ISaveModeHost& host)
    : IProgMode(links), m_host(host), m_box(links.platform) {
    // The box refuses what a save file could not hold, so SaveGame gets a comment that fits.
    m_box.SetLimit(kMaxCommentBytes);
}

int CSaveMode::RunScreen(SaveScreenKind kind) {
    m_kind = kind;
    // Stays -1 when a surface cannot be made, because Start is then not reached.
    int state = -1;
    if (MakeSurfaces()) {
        // Taken before Start makes the mode's own picture the current screen; later it would show
        // the save screen instead of the game. Every save of this visit uses it.
        m_entryThumbnail = MakeThumbnail(*m_links.screens.current);
        const ScopedFont modeFont(m_links.font, kModeFontHeight);
        state = Start();
    }
    // This clean-up runs on both paths, so it also releases the buffers made before a failed one.
    m_box.Show(false);
    for (CBuffer* b : {&m_back, &m_chip, &m_yesNo, &m_capture, &m_backup}) b->Release();
    m_entryThumbnail.clear();
    return state;
}

int CSaveMode::QuickSave() {
    platform::Trace& trace = m_links.platform.trace();
    trace.EventUtf8("mode", "quicksave");
    // There is no mode screen here, so the front screen is shrunk directly. The result counts like
    // RunScreen's, slot + 1, with 0 for a failure.
    const int state = m_host.SaveGame(kQuickSaveSlot, {}, MakeThumbnail(m_links.screens.front))
                          ? kQuickSaveSlot + 1
                          : 0;
    trace.EventUtf8("mode", "quicksave end " + std::to_string(state));
    return state;
}

bool CSaveMode::MakeSurfaces() {
    const int* vector = m_links.screens.VectorFlag();
    const struct {
        CBuffer& buffer;
        int width, height;
        const char* name;
    } surfaces[] = {
        {m_back, kVsWidth, kVsHeight, "Back"},
        {m_chip, 504, 240, "Chip"},
        {m_yesNo, 336, 304, "YesNo"},
        {m_capture, kThumbnailWidth, kThumbnailHeight, "Capture"},
        {m_backup, kVsWidth, kVsHeight, "Backup"},
    };
    // Stops at the first failure and names that surface in the message. Buffers made so far are
    // left for RunScreen to release.
    for (const auto& s : surfaces) {
        if (s.buffer.Create(s.width, s.height, vector)) continue;
        m_links.platform.boxes().Show(Sjis("メッセージ"),
                                      std::string(s.name) + Sjis(" Surface の作成に失敗しました。"),
                                      platform::BoxButtons::Ok, platform::BoxIcon::None);
        return false;
    }
    return true;
}

bool CSaveMode::LoadPictures() {
    // The two screens differ only in this prefix: the load screen's background is "load_bk.bmp",
    // the save screen's "save_bk.bmp".
    const std::string prefix = IsLoad() ? "load" : "save";
    const int* vector = m_links.screens.VectorFlag();
    for (auto [buffer, suffix] : {std::pair{&m_back, "_bk.bmp"}, std::pair{&m_chip, "_cp.abm"},
                                  std::pair{&m_yesNo, "_yn.abm"}}) {
        if (!LoadModePictureInto(m_links.resources, m_links.pictures, m_links.gameDir,
                                 prefix + suffix, *buffer, vector))
            return false;
    }
    return true;
}

void CSaveMode::Init() {
    m_running = 1;
    m_page = 0;
    m_item = m_yesNoItem = kNone;
    // The object serves several visits, so page, item and newest slot are worked out afresh. The
    // screen opens on the newest save's page: slot 37 gives page 3. With no save, -1 leaves page
    // 0.
    m_newest = qor::NewestSlot(m_links.gameDir);
    if (m_newest >= 0) m_page = m_newest / kSaveRows;
    ReadPage();
    if (!LoadPictures()) {
        // Clearing running ends the loop, and the state of -1 keeps Paint from showing a picture
        // that was not drawn.
        m_state = -1;
        m_running = 0;
        return;
    }
    DrawAll();
}

// Valid for rows and the quick row only. Item 7 on page 3 is slot 37.
int CSaveMode::SlotOf(int item) const {
    return item == kQuick ? kQuickSaveSlot : m_page * kSaveRows + item;
}

void CSaveMode::ReadPage() {
    for (int r = 0; r < kSaveRows; ++r) m_rows[r] = ReadSaveRow(m_links.gameDir, SlotOf(r));
    // The save screen neither shows nor offers the quick slot, so its row is left unread there.
    if (IsLoad()) m_quickRow = ReadSaveRow(m_links.gameDir, kQuickSaveSlot);
}

// Rows, page buttons and the back button are numbered 0 to 20 without a gap, so one loop covers
// them. The quick row has a number outside it and counts on the load screen alone.
int CSaveMode::HitTest(Point p) const {
    for (int item = kFirstRow; item <= kBack; ++item)
        if (Inside(SaveScreenElement(item), p)) return item;
    if (IsLoad() && Inside(kQuickRow, p)) return kQuick;
    return kNone;
}

// ---- drawing ----

void CSaveMode::DrawElement(int item, int look) {
    // Painting and showing are separate so that DrawAll can paint every element and show the
    // result once.
    PaintElement(item, look);
    Paint(SaveScreenElement(item));
}

void CSaveMode::PaintElement(int item, int look) {
    const Rect r = SaveScreenElement(item);
    if (r.Empty()) return;
    if (item == kFirstPage + m_page) look = 2;  // the page shown stays pressed
    const CBuffer& screen = m_links.screen;
    // The parts are blended, so the background has to be put back first; otherwise the old look
    // and the old text would shine through.
    Copy(screen, m_back, {r.x, r.y, r.width, r.height, r.x, r.y});
    const Point part = PartOf(item, look);
    AlphaBlend(screen, m_chip, {r.x, r.y, r.width, r.height, part.x, part.y});
    const bool row = item < kFirstRow + kSaveRows;
    if (row || item == kQuick) {
        // A row's item number is also its index in m_rows, which holds the current page only.
        const SaveRow& text = row ? m_rows[item] : m_quickRow;
        // An empty slot has a date line too, made of dashes, so this needs no test; the comment
        // does.
        m_links.font.DrawString(r.x + kDateAt.x, r.y + kDateAt.y, text.dateLine, kTextColour,
                                screen);
        if (text.exists)
            m_links.font.DrawString(r.x + kCommentAt.x, r.y + kCommentAt.y, text.comment,
                                    kTextColour, screen);
        // With no save m_newest is -1, which equals no row's slot, so no mark is drawn.
        if (row && SlotOf(item) == m_newest) {
            const Rect mark = kNewestMarkPart;
            AlphaBlend(screen, m_chip,
                       {r.x + kNewestMarkAt.x, r.y + kNewestMarkAt.y, mark.width, mark.height,
                        mark.x, mark.y});
        }
    }
}

void CSaveMode::DrawAll() {
    // This also wipes the preview. Frame draws it again once it finds the pointer on a row.
    Copy(m_links.screen, m_back, {0, 0, kVsWidth, kVsHeight, 0, 0});
    for (int item = kFirstRow; item <= kBack; ++item) PaintElement(item, 0);
    if (IsLoad()) PaintElement(kQuick, 0);
    // The next frame draws what lies under the pointer.
    m_item = kNone;
    Paint({0, 0, kVsWidth, kVsHeight});
}

void CSaveMode::DrawPreview(int slot) {
    // A numbered slot must lie on the page shown, since its index is taken from that page: slot 37
    // on page 3 is row 7.
    const SaveRow* row = slot == kQuickSaveSlot ? &m_quickRow
                         : slot >= 0            ? &m_rows[slot - m_page * kSaveRows]
                                                : nullptr;
    const Rect p = kPreview;
    // An empty slot, or a file without a readable thumbnail, gets the background, so that the last
    // slot's picture does not stay behind.
    if (row && row->exists && ReadThumbnail(m_links.gameDir, slot, m_capture))
        Copy(m_links.screen, m_capture, {p.x, p.y, p.width, p.height, 0, 0});
    else
        Copy(m_links.screen, m_back, {p.x, p.y, p.width, p.height, p.x, p.y});
    Paint(p);
}

void CSaveMode::DrawPanel() {
    const Rect p = kPanel;
    // Blended over the screen as it stands, so Confirm must copy the screen to m_backup before
    // this.
    AlphaBlend(m_links.screen, m_yesNo, {p.x, p.y, p.width, p.height, 0, 0});
    DrawYesNo(kYes, 0);
    DrawYesNo(kNo, 0);
    Paint(p);
}

void CSaveMode::DrawYesNo(int item, int look) {
    const Rect r = item == kYes ? kYesButton : kNoButton;
    // The looks of yes fill the left column of the picture and those of no the column starting at
    // 136.
    const int partX = item == kYes ? 0 : kYesButton.width;
    // Under the button lies the panel over the screen as it was.
    Copy(m_links.screen, m_backup, {r.x, r.y, r.width, r.height, r.x, r.y});
    // The piece of the panel behind the button: for yes it starts at 253 - 236 = 17 and 307 - 193
    // = 114.
    AlphaBlend(m_links.screen, m_yesNo,
               {r.x, r.y, r.width, r.height, r.x - kPanel.x, r.y - kPanel.y});
    // Look 2 starts at 184 + 2 * 40 = 264, the last 40 rows of the picture.
    AlphaBlend(m_links.screen, m_yesNo,
               {r.x, r.y, r.width, r.height, partX, kPanel.height + kYesButton.height * look});
    Paint(r);
}

void CSaveMode::DrawCommentBox() {
    // The box is hidden on the load screen, so the caret code can call this without asking which
    // screen runs.
    if (!m_box.IsVisible()) return;
    m_boxView.Draw(m_box, m_links.screen, kCommentBoxArea, m_links.font, m_caretShown);
    Paint(kCommentBoxArea);
}

// ---- the player's input ----

void CSaveMode::Frame() {
    const int item = HitTest(m_mouse);
    // Pictures and thumbnail files are touched only when the pointer enters another element, not
    // in every frame.
    if (item == m_item) return;
    const int previous = m_item;
    m_item = item;
    if (previous != kNone) DrawElement(previous, 0);
    if (item == kNone) return;
    DrawElement(item, 1);
    // On a page button, the back button or nothing, the last preview stays.
    if (item < kFirstRow + kSaveRows || item == kQuick) DrawPreview(SlotOf(item));
}

void CSaveMode::WarpTo(Rect r) {
    if (!r.Empty()) m_links.host.WarpCursor(Centre(r));
}

void CSaveMode::MoveByKey(SaveKey key, uint32_t logicalKey) {
    // Waiting first makes one press move one step. The keys only move the cursor; the highlight
    // follows when Frame finds the pointer in its new place.
    WaitRelease(logicalKey);
    WarpTo(SaveScreenElement(SaveScreenTarget(m_item, key, m_page, IsLoad())));
}

void CSaveMode::OnCancel() {
    WaitRelease(key::kCancel);
    // m_state is left alone, so a save made earlier in this visit is still reported to the caller.
    m_running = 0;
    WaitRelease(key::kCancel);
}

void CSaveMode::OnDecide() {
    // A copy, because a successful save runs DrawAll, which resets m_item before the row is drawn
    // again below.
    const int item = m_item;
    if (item < kFirstRow + kSaveRows || item == kQuick) {
        const SaveRow& row = item == kQuick ? m_quickRow : m_rows[item];
        // A save may go into any slot, but only a slot with a file can be loaded.
        if (!IsLoad() || row.exists) {
            DrawElement(item, 2);
            WaitRelease(key::kDecide);
            // The window may have been closed during the wait, so running is tested before the
            // panel opens. A load that succeeded ends the mode; after a save or a "no" the screen
            // goes on.
            if (m_running && Confirm(SlotOf(item)) && IsLoad())
                m_running = 0;
            else if (m_running)
                DrawElement(item, 1);
        }
    } else if (item < kFirstPage + kSavePages) {
        DrawElement(item, 2);
        WaitRelease(key::kDecide);
        // The order matters: ReadPage finds its slots through m_page, and DrawAll draws the rows
        // it read. Item 14 gives page 4, slots 40 to 49.
        m_page = item - kFirstPage;
        ReadPage();
        DrawAll();
    } else if (item == kBack) {
        DrawElement(item, 2);
        WaitRelease(key::kDecide);
        m_running = 0;
    }
    // For a press on nothing or on an empty slot while loading, which has not waited yet; a held
    // key would otherwise call this again in the next frame.
    WaitRelease(key::kDecide);
}

intptr_t CSaveMode::HandleMessage(const platform::Message& m) {
    // The keys the comment box hands on: Tab gives the focus back to the screen, Enter
    // confirms the comment.
    if (m.msg == platform::Msg::KeyDown && m_box.HasFocus()) {
        if (m.wParam == platform::scan::kTab) {
            m_box.SetFocus(false);
            DrawCommentBox();
        } else if (m.wParam == platform::scan::kEnter || m.wParam == platform::scan::kNumpadEnter) {
            // Only noted here; ConfirmFrame acts on it in its next pass, outside the message
            // handling.
            m_commentConfirmed = true;
        }
        // Every key press is taken while the box has the focus, so none reaches the base class.
        return 0;
    }
    return IProgMode::HandleMessage(m);
}

// ---- the yes/no panel ----

void CSaveMode::FillCommentBox(int slot) {
    // Called on the save screen only, so the slot is never the quick slot and lies on the page
    // shown.
    const SaveRow& row = m_rows[slot - m_page * kSaveRows];
    // A slot whose comment only repeats its memo is offered the running game's memo.
    m_box.SetText(row.comment.empty() || row.comment == row.memo ? m_host.MemoText() : row.comment);
}

void CSaveMode::TakeFocusKeys() {
    const platform::InputState& in = m_links.platform.input();
    const bool tab = in.keys[platform::scan::kTab], click = in.buttons[0];
    // Tab from the screen, or a click on the box, gives the focus to the box.
    if (m_box.IsVisible() && !m_box.HasFocus() &&
        ((tab && !m_tabHeld) || (click && !m_clickHeld && Inside(kCommentBoxArea, m_mouse)))) {
        m_box.SetFocus(true);
        m_caretSince = m_links.platform.clock().NowMs();
        DrawCommentBox();
    }
    // Stored after the test and in every pass, so that only a fresh press counts and a held key or
    // button does not.
    m_tabHeld = tab;
    m_clickHeld = click;
}

bool CSaveMode::Confirm(int slot) {
    // Must come before the panel is drawn: the copy lies under the buttons whenever they are
    // redrawn and restores the screen if the player declines.
    Copy(m_backup, m_links.screen, {0, 0, kVsWidth, kVsHeight, 0, 0});
    DrawPanel();
    m_yesNoItem = kNone;
    // With the pointer on yes, a second press of decide confirms.
    WarpTo(kYesButton);
    m_commentConfirmed = false;
    // Counts both as already held, so the click that opened the panel cannot also move the focus.
    m_tabHeld = m_clickHeld = true;
    if (!IsLoad()) {
        FillCommentBox(slot);
        m_box.Show(true, m_links.host.PictureAreaInWindow(kCommentBoxArea));
        m_box.SelectAll();
        m_caretSince = m_links.platform.clock().NowMs();
        m_caretShown = true;
        DrawCommentBox();
    }
    // 0 while the panel is open, 1 after a save or load that succeeded, 2 when declined. If the
    // mode ends meanwhile it stays 0 and is treated like a "no".
    int result = 0;
    while (result == 0 && Pump()) ConfirmFrame(slot, result);
    m_box.Show(false);
    // Nothing is restored after a load, because the game's screen is the current one by now.
    if (result == 1 && IsLoad()) return true;
    if (result == 1) {
        // The new date, comment, thumbnail and newest mark.
        ReadPage();
        DrawAll();
        DrawPreview(slot);
    } else {
        // The whole picture is restored, but only the panel's area had changed on the screen and
        // is shown again.
        Copy(m_links.screen, m_backup, {0, 0, kVsWidth, kVsHeight, 0, 0});
        Paint(kPanel);
    }
    return result == 1;
}

void CSaveMode::ConfirmFrame(int slot, int& result) {
    const uint32_t now = m_links.platform.clock().NowMs();
    // Placed again in every pass, so the box follows the picture when the window changes.
    if (m_box.IsVisible()) m_box.Place(m_links.host.PictureAreaInWindow(kCommentBoxArea));
    if (m_box.Update()) {
        m_caretSince = now;
        m_caretShown = true;
        DrawCommentBox();
    }
    // Shown in even periods of 530 ms, hidden in odd ones: 600 ms after the last change gives 1,
    // hidden; 1100 gives 2, shown. The unsigned difference stays right when the clock wraps.
    const bool caret = ((now - m_caretSince) / kCaretBlinkMs) % 2 == 0;
    if (caret != m_caretShown) {
        m_caretShown = caret;
        DrawCommentBox();
    }
    if (m_commentConfirmed) {
        m_commentConfirmed = false;
        m_box.SetFocus(false);
        DrawCommentBox();
        WarpTo(kYesButton);
        // Waits and leaves this pass, so the Enter that closed the comment does not also press
        // yes, where the pointer now stands.
        WaitRelease(key::kDecide);
        return;
    }
    TakeFocusKeys();

    const int yesNo = YesNoAt(m_mouse);
    if (yesNo != m_yesNoItem) {
        if (m_yesNoItem != kNone) DrawYesNo(m_yesNoItem, 0);
        if (yesNo != kNone) DrawYesNo(yesNo, 1);
        m_yesNoItem = yesNo;
    }
    // While the input method composes, the keys are its own; while the box has the focus, Space
    // and the arrows are typing, and only the mouse answers.
    if (!m_box.Composing()) {
        const bool typing = m_box.HasFocus();
        const platform::InputState& in = m_links.platform.input();
        if (typing ? in.buttons[0] : Pressed(key::kDecide)) {
            // A failed DoYes leaves result at 0, so the panel stays open for another try.
            if (yesNo == kYes && DoYes(slot)) {
                result = 1;
            } else if (yesNo == kNo) {
                DrawYesNo(kNo, 2);
                WaitRelease(key::kDecide);
                result = 2;
            }
        } else if (typing ? in.buttons[1] : Pressed(key::kCancel)) {
            WaitRelease(key::kCancel);
            result = 2;
        } else if (!typing) {
            // At most one arrow is answered in a pass, the first one found pressed in this order.
            for (uint32_t arrow : {key::kLeft, key::kRight, key::kUp, key::kDown}) {
                if (!Pressed(arrow)) continue;
                WaitRelease(arrow);
                if (const int to = YesNoTarget(yesNo, arrow); to != kNone)
                    WarpTo(to == kYes ? kYesButton : kNoButton);
                break;
            }
        }
    }
    // The panel's loop runs inside OnDecide, so it presents its frames itself.
    m_links.screens.PresentFrame();
}

bool CSaveMode::DoYes(int slot) {
    DrawYesNo(kYes, 2);
    WaitRelease(key::kDecide);
    // A close during the wait ends the mode without saving or loading anything.
    if (!m_running) return false;
    bool done;
    if (IsLoad()) {
        // The loaded game draws on the game's screen.
        ShowGameScreen(true);
        // The game's screen is made current before the load, and the mode's picture comes back
        // only if the load fails.
        done = m_host.LoadGame(slot);
        if (!done) ShowGameScreen(false);
    } else {
        done = m_host.SaveGame(slot, m_box.Text(), m_entryThumbnail);
    }
    if (!done) {
        // The failure's message covered the screen; the panel stays open.
        Paint({0, 0, kVsWidth, kVsHeight});
        DrawYesNo(kYes, 1);
        return false;
    }
    // The quick slot lies beyond the numbered ones and never carries the newest mark.
    if (slot < kSaveSlots) m_newest = slot;
    // One more than the slot, so that slot 0 differs from the 0 of a visit without a result.
    m_state = slot + 1;
    return true;
}

}  // namespace qor
