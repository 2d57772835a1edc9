// A font of the anti-aliased renderer for the length of a scope: the mode font a program mode draws
// its texts with, or the text box's own.
#pragma once

#include "text/anti_font.h"

namespace qor {

class ScopedFont {
  public:
    // The renderer's font as it is, with the face every mode draws with ("ＭＳ ゴシック"),
    // `height` and, when not 0, `weight`; the previous font is given back at the end of the scope.
    ScopedFont(CAntiFont& font, int height, int weight = 0);
    ~ScopedFont();
    ScopedFont(const ScopedFont&) = delete;
    ScopedFont& operator=(const ScopedFont&) = delete;

  private:
    CAntiFont& m_font;
    LogFont m_previous;
};

}  // namespace qor
