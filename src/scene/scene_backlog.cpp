// The backlog screen under the backlog page and its buttons: the box tint and the frame picture.
#include <algorithm>

#include "scene/scene.h"

namespace qor {

void Scene::DrawBacklogBox(const CBuffer& part, int left, int top) {
    MessageWindow& bw = m_t.backlog.window;
    // The box darkens what lies under it towards its colour by its opacity in percent.
    const int bx = bw.x + bw.boxX - left, by = bw.y + bw.boxY - top;
    const int x0 = std::max(bx, 0), y0 = std::max(by, 0);
    const int x1 = std::min(bx + bw.boxWidth, part.Width()),
              y1 = std::min(by + bw.boxHeight, part.Height());
    const int mix = bw.boxOpacity;
    const int colour[3] = {bw.boxBlue, bw.boxGreen, bw.boxRed};
    for (int row = y0; row < y1; ++row) {
        uint8_t* p = part.Row(row) + static_cast<ptrdiff_t>(x0) * 4;
        for (int col = x0; col < x1; ++col, p += 4)
            for (int c = 0; c < 3; ++c)
                p[c] =
                    static_cast<uint8_t>(std::clamp(p[c] - (255 - colour[c]) * mix / 100, 0, 255));
    }
    if (bw.frameObj.Shows())
        DrawObject(bw.frameObj, bw.x + bw.frameX - left, bw.y + bw.frameY - top, part, 0, 0, 255,
                   false, false);
}

void Scene::DrawBacklogScreen() {
    const VirtualScreens& vs = m_l.screens;
    CopyRect(vs.scene, vs.front, 0, 0, kVsWidth - 1, kVsHeight - 1, 0, 0);
    DrawBacklogBox(vs.front, 0, 0);
}

}  // namespace qor
