// The choice input.
#include "input/choice_input.h"

#include "input/logical_keys.h"

namespace qor {

void CChoiceInput::Reset(CKeyManager& keys) {
    m_decide = keys.IsPressed(key::kDecide) != 0;
    m_up = keys.IsPressed(key::kUp) != 0;
    m_down = keys.IsPressed(key::kDown) != 0;
    m_lastPoint = keys.CursorPoint();
}

int CChoiceInput::Update(CKeyManager& keys, std::span<const ChoiceRect> choices, int& highlighted,
                         bool& moved) {
    moved = false;
    const int count = static_cast<int>(choices.size());
    if (count == 0) return -1;
    Point point;
    const bool decide = keys.IsPressed(key::kDecide, &point) != 0;
    const bool up = keys.IsPressed(key::kUp) != 0;
    const bool down = keys.IsPressed(key::kDown) != 0;
    auto set = [&](int h) {
        if (h != highlighted) moved = true;
        highlighted = h;
    };
    // The pointer highlights the choice under it when it moves.
    if (point.x != m_lastPoint.x || point.y != m_lastPoint.y) {
        int under = -1;
        for (int i = 0; i < count && under < 0; ++i)
            if (choices[i].Contains(point)) under = i;
        set(under);
        m_lastPoint = point;
    }
    if (up && !m_up) set(highlighted < 0 ? 0 : highlighted > 0 ? highlighted - 1 : 0);
    if (down && !m_down) set(highlighted < 0 ? 0 : highlighted < count - 1 ? highlighted + 1 : count - 1);
    int taken = -1;
    if (!decide && m_decide && highlighted >= 0 && highlighted < count) taken = highlighted;
    m_decide = decide;
    m_up = up;
    m_down = down;
    return taken;
}

}  // namespace qor
