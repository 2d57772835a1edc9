// Creating, clearing and copying the VirtualScreens, and presenting rectangles of the current one.
#include "graphics/virtual_screen.h"

#include <cstring>

#include "graphics/blit.h"
#include "platform/text_codec.h"

namespace qor {

Rect ScaledFitRect(int W, int H) {
    if (W <= 0 || H <= 0) return {0, 0, 0, 0};
    int h = H, w = H * 4 / 3;
    // A display narrower than 4:3 gets the full width and bars above and below.
    if (w > W) {
        w = W;
        h = W * 3 / 4;
    }
    return {(W - w) / 2, (H - h) / 2, w, h};
}

void Clear(const CBuffer& screen) {
    if (screen.Empty()) return;
    const Rect b = screen.WriteBox();
    if (b.Empty()) return;
    for (int y = b.y; y < b.Bottom(); ++y)
        std::memset(screen.Row(y) + b.x * 4, 0, static_cast<size_t>(b.width) * 4);
}

void CopyRect(const CBuffer& src, const CBuffer& dst, int x1, int y1, int x2, int y2, int x,
              int y) {
    Copy(dst, src, {x, y, x2 - x1 + 1, y2 - y1 + 1, x1, y1});
}

bool VirtualScreens::Create() {
    bool ok = true;
    for (CBuffer* s : {&overlay, &scene, &base, &front}) {
        if (!s->Create(kVsWidth, kVsHeight, m_pMMX)) {
            m_platform.boxes().Show(Sjis("vsライブラリエラー"), Sjis("VirtualScreen生成エラー"),
                                    platform::BoxButtons::Ok, platform::BoxIcon::None);
            ok = false;
        }
    }
    current = &front;
    Clear(front);
    return ok;
}

void VirtualScreens::ClearAll() {
    for (CBuffer* s : {&overlay, &scene, &base, &front}) Clear(*s);
    current = &front;
}

void VirtualScreens::PresentRect(int sx, int sy, int wx, int wy, int w, int h) {
    if (method == DisplayMethod::FullScreenScaled) {
        collector.Add(wx, wy, sx, sy, w, h);
        return;
    }
    if (method == DisplayMethod::FullScreenApi && menuHeight > 0) {
        wy -= menuHeight;
        if (wy < 0) {
            sy -= wy;
            h += wy;
            wy = 0;
        }
    }
    ShowRect(sx, sy, sx + w - 1, sy + h - 1, wx, wy);
}

void VirtualScreens::ShowRect(int x1, int y1, int x2, int y2, int wx, int wy) {
    if (current) ShowPicture(*current, x1, y1, x2, y2, wx, wy);
}

void VirtualScreens::ShowPicture(const CBuffer& pic, int x1, int y1, int x2, int y2, int wx,
                                 int wy) {
    if (pic.Empty()) return;
    // Clip as a blit from the picture to the 800x600 window picture: what is cut on one side
    // moves the other side's position with it, so the copy is never wider than the window.
    BlitRect r{wx, wy, x2 - x1 + 1, y2 - y1 + 1, x1, y1};
    if (!ClipBlit(r, kVsWidth, kVsHeight, pic.Width(), pic.Height())) return;
    SectionLock lock(screenLock);
    m_platform.video().ShowRect(reinterpret_cast<const uint32_t*>(pic.Bits()), pic.Pitch() / 4,
                                {r.sx, r.sy, r.w, r.h}, r.x, r.y);
}

void VirtualScreens::PresentFrame() {
    if (method != DisplayMethod::FullScreenScaled || !current) return;
    // The whole picture is drawn every frame; only the collected rectangle is uploaded.
    Rect src, win;
    collector.Take(src, win);
    PresentFrame(*current, src);
}

void VirtualScreens::PresentFrame(const CBuffer& picture, Rect rect) {
    if (method != DisplayMethod::FullScreenScaled) return;
    const Rect c = rect.Intersect({0, 0, kVsWidth, kVsHeight});
    if (!c.Empty()) ShowPicture(picture, c.x, c.y, c.Right() - 1, c.Bottom() - 1, c.x, c.y);
    m_platform.video().PresentFrame();
}

}  // namespace qor
