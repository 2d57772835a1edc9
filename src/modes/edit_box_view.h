// Drawing a text entry box: its field, the text with the selection, the input method's
// composition underlined at the caret, and the caret, scrolled so that the caret stays in view.
#pragma once

#include "graphics/buffer.h"
#include "input/child_edit_wnd.h"
#include "text/anti_font.h"

namespace qor {

class EditBoxView {
  public:
    // Draws `box` into `screen` at `area`, with the font of the box (two pixels less than its
    // height, bold); the renderer's font is as it was afterwards.
    void Draw(const CChildEditWnd& box, const CBuffer& screen, Rect area, CAntiFont& font,
              bool caretShown);

  private:
    int m_scroll = 0;  // pixels of the text left of the field
};

}  // namespace qor
