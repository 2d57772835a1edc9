// Cursor glide worker.
#include "input/mouse_glide.h"

#include <algorithm>

namespace qor {

int GlideAxis(int current, int target) {
    const float step = static_cast<float>(target - current) * 0.466f;
    if (step > -1.0f && step < 1.0f) return target;
    return current + static_cast<int>(step);
}

Point ToScene(Point client, const PresenterArea& a) {
    const Rect& f = a.fit;
    if (!a.scaled || f.Empty()) return client;
    return {(client.x - f.x) * 800 / f.width, (client.y - f.y) * 600 / f.height};
}

Point ToClient(Point scene, const PresenterArea& a) {
    if (!a.scaled) return scene;
    const Rect& f = a.fit;
    return {scene.x * f.width / 800 + f.x, scene.y * f.height / 600 + f.y};
}

void CMouse::SetTarget(Point scene, Point cursorNow, bool active, const PresenterArea& area) {
    const Point client = ToClient(scene, area);
    SectionLock lock(m_lock);
    if (!m_enabled || !active) return;
    m_target = client;
    m_current = cursorNow;
    m_moving = true;
}

void CMouse::SetEnabled(bool enabled) {
    SectionLock lock(m_lock);
    m_enabled = enabled;
}

bool CMouse::Enabled() {
    SectionLock lock(m_lock);
    return m_enabled;
}

bool CMouse::Moving() {
    SectionLock lock(m_lock);
    return m_moving;
}

std::optional<Point> CMouse::TakeWarp() {
    SectionLock lock(m_lock);
    auto w = m_warp;
    m_warp.reset();
    return w;
}

void CMouse::Tick() {
    SectionLock lock(m_lock);
    if (!m_moving) return;
    m_current.x = GlideAxis(m_current.x, m_target.x);
    m_current.y = GlideAxis(m_current.y, m_target.y);
    if (m_current == m_target) m_moving = false;
    m_warp = m_current;
}

int CMouse::Run() {
    for (;;) {
        const uint32_t start = m_clock.NowMs();
        Tick();
        const uint32_t spent = std::min<uint32_t>(m_clock.NowMs() - start, 33);
        const uint32_t pause = std::clamp<uint32_t>(33 - spent, 1, 33);
        if (WaitStop(pause)) return 0;
    }
}

}  // namespace qor
