// Window messages, named for what they mean, and the thread-safe queue they wait in.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>

namespace qor::platform {

enum class Msg : uint32_t {
    Create,
    Destroy,
    Activate,     // wParam: low word kActivateInactive/Active/ClickActive, high word minimised
    ActivateApp,  // wParam: nonzero when this program becomes active
    Close,
    Paint,
    EraseBackground,
    Command,  // wParam: low word the menu command id
    KeyDown,  // wParam: the scan code; only the keys a text box hands on to the window
    KeyUp,
    SysKeyDown,     // wParam: the scan code of a key typed with Alt into a text box
    SysKeyUp,       // wParam: kVkMenu for the Alt key
    SysCommand,     // wParam: kScMaximize, kScRestore, kScScreenSave, ...
    NcLButtonDown,  // wParam: kHtSysMenu for the window icon
    NcLButtonDblClk,
    ExitMenuLoop,
    MouseWheel,  // wParam: high word the signed wheel delta, as the engine stores it
    SoundEnd,    // wParam: the sound slot; lParam: the generation of the sound that ended
    Quit,
};

inline constexpr uint32_t kActivateInactive = 0;
inline constexpr uint32_t kActivateActive = 1;
inline constexpr uint32_t kActivateClickActive = 2;
inline constexpr uint32_t kVkMenu = 0x12;
inline constexpr uint32_t kScMaximize = 0xF030;
inline constexpr uint32_t kScRestore = 0xF120;
inline constexpr uint32_t kScScreenSave = 0xF140;
inline constexpr uint32_t kHtSysMenu = 3;

struct Message {
    Msg msg;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
};

// Any thread may post; the main thread removes one message per frame-loop pass.
class MessageQueue {
  public:
    void Post(Message m);
    std::optional<Message> Take();
    bool Empty();
    void Clear();

  private:
    std::mutex m_mutex;
    std::deque<Message> m_messages;
};

}  // namespace qor::platform
