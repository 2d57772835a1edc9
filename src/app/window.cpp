// The main window wrapper.
#include "app/window.h"

#include <algorithm>

namespace qor {

// Places, creates and destroys the main window, and offers each sent message to the hooks before
// the default handling. An unhandled close leads to Destroy, which sends its own message through
// the same hooks while the window still exists.
Rect CentredWindow(Rect desktop, int outerWidth, int outerHeight) {
    // A desktop 1920 wide and a window 800 wide give x 560; a window wider than the desktop gives
    // 1 / 2, which is 0.
    return {std::max(1, desktop.width - outerWidth) / 2,
            std::max(1, desktop.height - outerHeight) / 2, outerWidth, outerHeight};
}

void CWindow::Centre() {
    const Rect outer = m_platform.video().WindowRect();
    const Rect at = CentredWindow(m_platform.video().DesktopSize(), outer.width, outer.height);
    m_platform.video().MoveWindow(at.x, at.y);
}

CWindow::~CWindow() {
    // With the hooks gone first, no subsystem can be called while the window is torn down.
    m_hooks.ClearHooks();
    if (Exists()) m_platform.video().DestroyMainWindow();
}

bool CWindow::RegisterClass(const CreateRecord& record) {
    m_registered = !record.className.empty();
    return m_registered;
}

int CWindow::Create(const CreateRecord& record) {
    m_record = record;
    if (!RegisterClass(record)) return 1;
    m_style = record.style;
    if (!m_platform.video().CreateMainWindow(record.titleSjis, record.width, record.height))
        return 2;
    return 0;
}

intptr_t CWindow::Send(const platform::Message& m) {
    if (intptr_t r = m_hooks.Dispatch(m)) return r;
    if (m.msg == platform::Msg::Close) Destroy();
    return 0;
}

void CWindow::Destroy() {
    if (!Exists() || m_destroying) return;
    // Keeps a hook that calls Destroy or sends a close during the message below from starting a
    // second destruction.
    m_destroying = true;
    Send({platform::Msg::Destroy});
    m_platform.video().DestroyMainWindow();
    m_destroying = false;
}

}  // namespace qor
