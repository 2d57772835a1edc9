// The main window as the engine sees it: creation, visibility, focus, presenting the 800x600
// picture, the cursor, and draining the system's events into input state and messages.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/input_state.h"
#include "platform/message_queue.h"

namespace qor::platform {

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
};

class IVideo {
public:
    virtual ~IVideo() = default;

    virtual bool CreateMainWindow(std::string_view titleSjis, int clientWidth, int clientHeight) = 0;
    virtual void DestroyMainWindow() = 0;
    virtual bool HasWindow() const = 0;
    virtual void SetTitle(std::string_view titleSjis) = 0;
    virtual void Show(bool visible) = 0;
    virtual bool IsVisible() const = 0;
    virtual void Raise() = 0;          // bring to the front and take the focus
    // Places the window's outer top-left corner on the desktop.
    virtual void MoveWindow(int x, int y) = 0;
    virtual Rect WindowRect() const = 0;  // outer position and size on the desktop
    virtual bool IsActive() const = 0;  // the program has the active window
    virtual Rect DesktopSize() const = 0;
    virtual int DesktopBitsPerPixel() const = 0;

    // Shows a rectangle of the 800x600 front picture (B, G, R, X; pitch in pixels).
    virtual void PresentRect(const uint32_t* picture, int pitchPixels, Rect r) = 0;
    virtual void PresentFrame() = 0;

    virtual void WarpCursor(int clientX, int clientY) = 0;

    // Moves what the system reported since the last call into `input` and posts the matching
    // messages; the headless window applies the input script here instead.
    virtual void PumpEvents(InputState& input, MessageQueue& queue) = 0;
};

}  // namespace qor::platform
