// The main window wrapper: creation, style, visibility, focus, and its message hook list, through
// which every message reaches the subsystems (the window procedure).
#pragma once

#include <cstdint>
#include <string>

#include "input/win_hook.h"
#include "platform/platform.h"

namespace qor {

inline constexpr uint32_t kStyleWindowed = 0x82CB0000;  // pop-up, clip children, caption, menus
inline constexpr uint32_t kStylePopup = 0x80000000;

// Where a window of the given outer size goes to be centred on the desktop.
Rect CentredWindow(Rect desktop, int outerWidth, int outerHeight);

struct CreateRecord {
    std::string className;  // "QOR"
    std::string titleSjis;
    uint32_t style = kStyleWindowed;
    int x = 0, y = 0, width = 800, height = 600;
};

class CWindow {
  public:
    explicit CWindow(platform::Platform& platform) : m_platform(platform) {}
    ~CWindow();

    // 0 success, 1 class not registered, 2 window not created.
    int Create(const CreateRecord& record);
    bool RegisterClass(const CreateRecord& record);
    void SetStyle(uint32_t style) { m_style = style; }
    uint32_t Style() const { return m_style; }
    bool IsVisible() const { return m_platform.video().IsVisible(); }
    void Show(bool visible) { m_platform.video().Show(visible); }
    void SetForeground() { m_platform.video().Raise(); }
    // Centres the window on the desktop, its top-left corner never left of or above 1/2.
    void Centre();
    bool Exists() const { return m_platform.video().HasWindow(); }
    const CreateRecord& Record() const { return m_record; }

    // Sends a message at once through the hooks; messages no hook handles get the default
    // handling (a close destroys the window).
    intptr_t Send(const platform::Message& m);
    void Post(const platform::Message& m) { m_platform.queue().Post(m); }
    // Sends the destroy message to the hooks, then closes the system window.
    void Destroy();

    CWinHookList& Hooks() { return m_hooks; }

  private:
    platform::Platform& m_platform;
    CreateRecord m_record;
    uint32_t m_style = 0;
    bool m_registered = false;
    bool m_destroying = false;
    CWinHookList m_hooks;
};

}  // namespace qor
