// The text entry box: a one-line field of Shift-JIS text with a caret, a selection and the input
// method's composition. It is no window of the system: its owner draws it over the picture; the
// box only keeps its text and takes what the player types while it has the focus.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

#include "base/geometry.h"
#include "input/mouse_glide.h"
#include "platform/platform.h"

namespace qor {

// The save screen's comment box in the 800x600 picture.
inline constexpr Rect kCommentBoxArea{282, 276, 236, 20};

// Where a rectangle of the picture lies in the window: as it is (the windowed and the
// resolution-changing methods), or inside the picture as the scaled method fits it into the
// display, whatever the display's shape. The input method puts its candidate list there.
Rect PictureAreaInWindow(Rect picture, const PresenterArea& area);

class CChildEditWnd {
  public:
    // The platform gives the input state, the text input of the window and the queue the keys
    // handed on go to.
    explicit CChildEditWnd(platform::Platform& platform) : m_platform(platform) {}
    ~CChildEditWnd() { Show(false); }
    CChildEditWnd(const CChildEditWnd&) = delete;
    CChildEditWnd& operator=(const CChildEditWnd&) = delete;

    // Shown: visible with the focus, the input method placed over `windowArea`. Hidden: empty,
    // without the focus.
    void Show(bool shown, Rect windowArea = {});
    bool IsVisible() const { return m_visible; }
    // The box's place in the window, again: the display may have changed how it shows the
    // picture while the box is shown.
    void Place(Rect windowArea);
    // The focus goes to the box (text input starts, whatever was typed before it is dropped) or
    // back to the main window (text input stops, a composition is given up).
    void SetFocus(bool focused);
    bool HasFocus() const { return m_focused; }

    // At most `maxBytes`: longer text is cut at a character boundary, typing stops at the limit.
    void SetLimit(size_t maxBytes);
    // The text, cut to the limit; the caret at its end, nothing selected.
    void SetText(std::string_view sjis);
    void SelectAll();
    const std::string& Text() const { return m_text; }
    size_t Caret() const { return m_caret; }
    // The selection [start, end), empty when start == end.
    size_t SelectionStart() const { return std::min(m_anchor, m_caret); }
    size_t SelectionEnd() const { return std::max(m_anchor, m_caret); }
    // What the input method composes, not yet part of the text; while it is not empty the box
    // is composing and its owner leaves the decide, cancel and arrow inputs alone.
    const std::string& Composition() const { return m_composition; }
    bool Composing() const { return !m_composition.empty(); }

    // Takes what the player typed since the last call while the box has the focus, in order
    // (committed text at the caret, the editing keys), and the composition. Tab and Enter are
    // handed on to the window as key-down messages and keys typed with Alt as system key-down
    // messages; they leave the text alone. True when anything drawn changed.
    bool Update();

  private:
    void Insert(std::string_view sjis);
    bool DeleteSelection();
    bool Type(const platform::TypedInput& typed);
    // Byte offsets of the character boundaries around `at`.
    size_t PreviousBoundary(size_t at) const;
    size_t NextBoundary(size_t at) const;
    void ClearPendingInput();

    platform::Platform& m_platform;
    bool m_visible = false, m_focused = false;
    Rect m_windowArea;
    std::string m_text, m_composition;
    size_t m_caret = 0, m_anchor = 0;  // byte offsets on character boundaries
    size_t m_limit = std::string::npos;
};

}  // namespace qor
