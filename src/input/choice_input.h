// Picking a choice with the keys and the pointer: the highlight follows up/down and the pointer,
// and a decide release on the highlighted choice takes it.
#pragma once

#include <span>

#include "input/key_manager.h"

namespace qor {

struct ChoiceRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool Contains(Point p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
};

class CChoiceInput {
public:
    // One pass of input while choices are shown. `highlighted` (-1 none) is updated; returns the
    // index taken, or -1. `moved` is set when the highlight changed (the choices need a redraw).
    int Update(CKeyManager& keys, std::span<const ChoiceRect> choices, int& highlighted, bool& moved);
    // Forget held keys, so that a press made before the choices appeared is not taken.
    void Reset(CKeyManager& keys);

private:
    bool m_decide = false, m_up = false, m_down = false;
    Point m_lastPoint{-1, -1};
};

}  // namespace qor
