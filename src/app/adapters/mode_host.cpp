// The program modes' host over the engine.
#include "app/adapters/mode_host.h"

#include "app/engine.h"
#include "input/child_edit_wnd.h"

namespace qor::adapters {

bool ModeHost::Pump() {
    const bool going = m_e.Pump();
    m_e.keys.RefreshCursorPoint();
    return going;
}

void ModeHost::SoundFrameStep() {
    m_e.sound.channels.SoundFrameStep();
}

Point ModeHost::CursorScene() {
    return m_e.actionHost.CursorScene();
}

void ModeHost::WarpCursor(Point scene) {
    m_e.actionHost.WarpCursor(scene);
}

Rect ModeHost::PictureAreaInWindow(Rect picture) {
    Rect r = qor::PictureAreaInWindow(picture, m_e.actionHost.presenter);
    // The resolution-changing full screen shows its menu bar over the picture's top.
    if (m_e.screens.method == DisplayMethod::FullScreenApi) r.y -= m_e.screens.menuHeight;
    return r;
}

}  // namespace qor::adapters
