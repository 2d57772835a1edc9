// The text entry box: its text, caret and selection, and the player's typing.
#include "input/child_edit_wnd.h"

#include <algorithm>

#include "platform/text_codec.h"

namespace qor {

namespace {

using platform::IsSjisLead;

// The longest start of `s` of at most n bytes that ends on a character boundary.
std::string_view CutToCharacters(std::string_view s, size_t n) {
    size_t i = 0;
    while (i < s.size()) {
        // A lead byte with nothing after it counts as one byte, so the walk does not step past the
        // end.
        const size_t w = IsSjisLead(static_cast<unsigned char>(s[i])) && i + 1 < s.size() ? 2 : 1;
        // With n = 3, two double-byte characters give only the first, 2 bytes. An n of npos never
        // stops the loop.
        if (i + w > n) break;
        i += w;
    }
    return s.substr(0, i);
}

// Text as it may stand in the box: no control characters.
std::string Printable(std::string_view sjis) {
    std::string out;
    for (size_t i = 0; i < sjis.size(); ++i) {
        const auto c = static_cast<unsigned char>(sjis[i]);
        if (IsSjisLead(c) && i + 1 < sjis.size()) {
            // The pair is copied whole, so its second byte is not judged as a character of its
            // own; i++ and the loop's step together pass both bytes.
            out.append(sjis.substr(i++, 2));
        } else if (c >= 0x20 && c != 0x7F) {
            out.push_back(static_cast<char>(c));
        }
    }
    return out;
}

}  // namespace

Rect PictureAreaInWindow(Rect r, const PresenterArea& area) {
    if (!area.scaled) return r;
    const Rect& f = area.fit;
    // Multiplying before dividing keeps the integer precision. With a fit of (240, 0) and
    // 1440x1080, x 400 becomes 240 + 400 * 1440 / 800 = 960 and a width of 100 becomes 180.
    return {f.x + r.x * f.width / 800, f.y + r.y * f.height / 600, r.width * f.width / 800,
            r.height * f.height / 600};
}

void CChildEditWnd::Show(bool shown, Rect windowArea) {
    if (!shown) {
        SetFocus(false);
        m_visible = false;
        SetText({});
        return;
    }
    // Area and visibility must be set before SetFocus, which refuses a hidden box and hands the
    // area to StartTextInput.
    m_windowArea = windowArea;
    m_visible = true;
    SetFocus(true);
}

void CChildEditWnd::Place(Rect windowArea) {
    if (windowArea == m_windowArea) return;
    m_windowArea = windowArea;
    if (m_focused) m_platform.video().StartTextInput(m_windowArea);
}

void CChildEditWnd::SetFocus(bool focused) {
    focused = focused && m_visible;
    if (focused == m_focused) return;
    m_focused = focused;
    m_composition.clear();
    // What was typed while the box had no focus was not typed into it.
    ClearPendingInput();
    if (focused)
        m_platform.video().StartTextInput(m_windowArea);
    else
        m_platform.video().StopTextInput();
}

void CChildEditWnd::ClearPendingInput() {
    platform::InputState& in = m_platform.input();
    in.typed.clear();
    in.composition.clear();
}

void CChildEditWnd::SetLimit(size_t maxBytes) {
    m_limit = maxBytes;
    SetText(m_text);
}

void CChildEditWnd::SetText(std::string_view sjis) {
    // The cut view points into Printable's temporary, so it is copied within the same statement.
    // The cut keeps m_text within m_limit, which the subtraction in Insert relies on.
    m_text = std::string(CutToCharacters(Printable(sjis), m_limit));
    m_caret = m_anchor = m_text.size();
}

void CChildEditWnd::SelectAll() {
    m_anchor = 0;
    m_caret = m_text.size();
}

// Walks from the start because a Shift-JIS trail byte can have the value of a lead byte, so
// looking back from `at` is not enough. In one double-byte character and "A", 3 leads to 2 and 2
// to 0.
size_t CChildEditWnd::PreviousBoundary(size_t at) const {
    size_t i = 0, previous = 0;
    while (i < at) {
        previous = i;
        i += IsSjisLead(static_cast<unsigned char>(m_text[i])) ? 2 : 1;
    }
    return previous;
}

size_t CChildEditWnd::NextBoundary(size_t at) const {
    if (at >= m_text.size()) return m_text.size();
    return std::min(m_text.size(),
                    at + (IsSjisLead(static_cast<unsigned char>(m_text[at])) ? 2 : 1));
}

bool CChildEditWnd::DeleteSelection() {
    const size_t from = SelectionStart(), to = SelectionEnd();
    if (from == to) return false;
    m_text.erase(from, to - from);
    m_caret = m_anchor = from;
    return true;
}

void CChildEditWnd::Insert(std::string_view sjis) {
    // The selection goes first so that its bytes count as room: a full box of 10 with 4 selected
    // takes 4 new bytes. Whatever does not fit is dropped by whole characters.
    DeleteSelection();
    const size_t room = m_limit == std::string::npos ? std::string::npos : m_limit - m_text.size();
    const std::string typed = Printable(sjis);
    const std::string_view fits = CutToCharacters(typed, room);
    m_text.insert(m_caret, fits);
    m_caret = m_anchor = m_caret + fits.size();
}

bool CChildEditWnd::Type(const platform::TypedInput& key) {
    using namespace platform::scan;
    if (key.scanCode == 0) {
        Insert(key.text);
        return true;
    }
    if (key.alt) {
        m_platform.queue().Post({platform::Msg::SysKeyDown, key.scanCode});
        return false;
    }
    // All three are compared at the end: Delete without a selection leaves caret and anchor in
    // place, and only the length shows the change.
    const size_t before = m_caret, anchor = m_anchor, length = m_text.size();
    switch (key.scanCode) {
        case kTab:
        case kEnter:
        case kNumpadEnter:
            m_platform.queue().Post({platform::Msg::KeyDown, key.scanCode});
            return false;
        case kBackspace:
            // A selection is deleted by itself; the character before the caret goes only when
            // there was none.
            if (!DeleteSelection() && m_caret > 0) {
                const size_t from = PreviousBoundary(m_caret);
                m_text.erase(from, m_caret - from);
                m_caret = m_anchor = from;
            }
            break;
        case kDelete:
            if (!DeleteSelection()) m_text.erase(m_caret, NextBoundary(m_caret) - m_caret);
            break;
        case kLeft:
            // With a selection, the arrow only drops it and lands on its start, without moving one
            // character further.
            m_caret = m_anchor == m_caret ? PreviousBoundary(m_caret) : SelectionStart();
            m_anchor = m_caret;
            break;
        case kRight:
            m_caret = m_anchor == m_caret ? NextBoundary(m_caret) : SelectionEnd();
            m_anchor = m_caret;
            break;
        case kHome:
            m_caret = m_anchor = 0;
            break;
        case kEnd:
            m_caret = m_anchor = m_text.size();
            break;
        case kA:
            if (key.ctrl) SelectAll();
            break;
        default:
            break;
    }
    return m_caret != before || m_anchor != anchor || m_text.size() != length;
}

bool CChildEditWnd::Update() {
    if (!m_focused) return false;
    platform::InputState& in = m_platform.input();
    // Type stands first in the || below, so a key is still handled after an earlier one has
    // changed something.
    bool changed = false;
    if (in.composition != m_composition) {
        m_composition = in.composition;
        changed = true;
    }
    // While the input method composes, the keys are its own.
    for (const platform::TypedInput& t : in.typed)
        if (t.scanCode == 0 || !Composing()) changed = Type(t) || changed;
    // This also drops the keys skipped while composing; without it the next Update would type the
    // same input again.
    in.typed.clear();
    return changed;
}

}  // namespace qor
