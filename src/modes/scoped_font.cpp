// Selecting a font for a scope and giving the previous one back.
#include "modes/scoped_font.h"

#include "platform/text_codec.h"

namespace qor {

ScopedFont::ScopedFont(CAntiFont& font, int height, int weight) : m_font(font) {
    // The renderer keeps its description four times as tall as the cell.
    m_previous = font.CurrentFont();
    m_previous.height /= 4;
    LogFont f = m_previous;
    f.height = height;
    if (weight) f.weight = weight;
    f.charSet = 128;
    f.faceName = Sjis("ＭＳ ゴシック");
    m_font.SetFont(f);
}

ScopedFont::~ScopedFont() {
    if (m_previous.height > 0) m_font.SetFont(m_previous);
}

}  // namespace qor
