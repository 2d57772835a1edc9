// The text entry box's look.
#include "modes/edit_box_view.h"

#include <string>
#include <vector>

#include "graphics/blit.h"
#include "modes/scoped_font.h"
#include "platform/text_codec.h"

namespace qor {

namespace {

constexpr COLORREF kField = 0xFFFFFF, kBorder = 0x606060, kInk = 0x000000, kSelection = 0xC86432,
                   kSelectedInk = 0xFFFFFF;
constexpr int kPadding = 2;
// The renderer leaves out a glyph that would cross its picture's edge: the field is drawn with
// room for a glyph on either side, so that the characters at its edges show cut, not missing.
constexpr int kMargin = 32;

// One character of what the box shows, with where it starts.
struct Glyph {
    std::string_view bytes;
    int x = 0;
    bool selected = false, composed = false;
};

}  // namespace

void EditBoxView::Draw(const CChildEditWnd& box, const CBuffer& screen, Rect area, CAntiFont& font,
                       bool caretShown) {
    CBuffer field;
    if (area.Empty() ||
        !field.Create(area.width + 2 * kMargin, area.height + 1, screen.VectorFlag()))
        return;
    const ScopedFont boxFont(font, area.height - 4, 700);

    // While the input method composes, its text stands in the place of the selection.
    const std::string& text = box.Text();
    const std::string& composed = box.Composition();
    const bool composing = !composed.empty();
    const size_t from = box.SelectionStart(), to = box.SelectionEnd();
    const std::string shown = composing ? text.substr(0, from) + composed + text.substr(to) : text;
    const size_t caret = composing ? from + composed.size() : box.Caret();
    std::vector<Glyph> glyphs;
    int x = 0, caretX = 0;
    for (size_t i = 0; i < shown.size();) {
        if (i == caret) caretX = x;
        const size_t n =
            platform::IsSjisLead(static_cast<unsigned char>(shown[i])) && i + 1 < shown.size() ? 2
                                                                                               : 1;
        Glyph g{std::string_view(shown).substr(i, n), x};
        g.composed = composing && i >= from && i < from + composed.size();
        g.selected = !composing && box.HasFocus() && i >= from && i < to;
        glyphs.push_back(g);
        x += n == 2 ? font.CellWidth() : font.CellWidth() / 2 + 1;
        i += n;
    }
    if (caret >= shown.size()) caretX = x;

    // Scrolled just enough to keep the caret inside the field.
    const int inner = area.width - 2 * kPadding;
    if (caretX - m_scroll > inner - 1) m_scroll = caretX - inner + 1;
    if (caretX < m_scroll) m_scroll = caretX;
    if (x <= inner) m_scroll = 0;

    const int top = (area.height - font.CellHeight()) / 2;
    Fill(field, kMargin + 1, 1, area.width - 2, area.height - 2, kField);
    for (const Glyph& g : glyphs) {
        const int gx = kMargin + kPadding + g.x - m_scroll;
        const int width = g.bytes.size() == 2 ? font.CellWidth() : font.CellWidth() / 2 + 1;
        if (g.selected) Fill(field, gx, top, width, font.CellHeight(), kSelection);
        font.DrawString(gx, top, g.bytes, g.selected ? kSelectedInk : kInk, field);
        if (g.composed) Fill(field, gx, top + font.CellHeight(), width, 1, kInk);
    }
    if (caretShown && box.HasFocus())
        Fill(field, kMargin + kPadding + caretX - m_scroll, top, 1, font.CellHeight(), kInk);
    // The border goes on last, over whatever of the text reaches it.
    for (const Rect& edge :
         {Rect{kMargin, 0, area.width, 1}, Rect{kMargin, area.height - 1, area.width, 1},
          Rect{kMargin, 0, 1, area.height}, Rect{kMargin + area.width - 1, 0, 1, area.height}})
        Fill(field, edge.x, edge.y, edge.width, edge.height, kBorder);
    Copy(screen, field, {area.x, area.y, area.width, area.height, kMargin, 0});
}

}  // namespace qor
