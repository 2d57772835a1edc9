// The main window as the engine sees it: creation, visibility, focus, presenting the 800x600
// picture, the cursor, and draining the system's events into input state and messages.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "base/geometry.h"
#include "platform/input_state.h"
#include "platform/message_queue.h"
#include "platform/window_ui.h"

namespace qor::platform {

// A mode the display can be switched to, as the system lists it (duplicates and every depth).
struct DisplayModeInfo {
    int width = 0, height = 0, bitsPerPixel = 0;
};

class IVideo {
  public:
    virtual ~IVideo() = default;

    virtual bool CreateMainWindow(std::string_view titleSjis, int clientWidth,
                                  int clientHeight) = 0;
    virtual void DestroyMainWindow() = 0;
    virtual bool HasWindow() const = 0;
    virtual void SetTitle(std::string_view titleSjis) = 0;
    virtual void Show(bool visible) = 0;
    virtual bool IsVisible() const = 0;
    virtual void Raise() = 0;  // bring to the front and take the focus
    // Places the window's outer top-left corner on the desktop.
    virtual void MoveWindow(int x, int y) = 0;
    virtual Rect WindowRect() const = 0;  // outer position and size on the desktop
    virtual bool IsActive() const = 0;    // the program has the active window
    virtual Rect DesktopSize() const = 0;
    virtual int DesktopBitsPerPixel() const = 0;

    // Shows a rectangle of the 800x600 front picture (B, G, R, X; pitch in pixels).
    virtual void PresentRect(const uint32_t* picture, int pitchPixels, Rect r) = 0;
    // Copies the rectangle `source` of a picture (B, G, R, X; pitch in pixels) to (windowX,
    // windowY) of the window's 800x600 picture. The caller keeps both rectangles inside.
    virtual void ShowRect(const uint32_t* picture, int pitchPixels, Rect source, int windowX,
                          int windowY) = 0;
    // Draws the window's picture now (the scaled method redraws it whole every frame).
    virtual void PresentFrame() = 0;
    // The scaled full-screen method: the 800x600 picture is drawn into `fit` (display
    // coordinates, computed by the engine) on black. Off: drawn 1:1 into the window.
    virtual void SetScaledPresentation(bool on, Rect fit) = 0;
    // The window's picture as last shown (800x600, pitch 800).
    virtual const uint32_t* WindowPicture() const = 0;

    // Display modes: the list, and changing the desktop resolution (depth and refresh rate are
    // kept); testOnly asks whether the change would succeed without making it.
    virtual std::vector<DisplayModeInfo> DisplayModes() const = 0;
    virtual bool ChangeDisplayMode(int width, int height, bool testOnly) = 0;
    virtual void RestoreDisplayMode() = 0;
    // Full screen without a change of resolution: the window covers the whole display without a
    // frame (the scaled method); off, it is a framed window of the client size again.
    virtual void SetFullScreen(bool on) = 0;
    virtual void Minimise() = 0;
    virtual void Restore() = 0;
    virtual bool IsMinimised() const = 0;

    // The menu bar: its entries (kept until the next call) and where it shows. A click on an
    // item that is not greyed posts the command message with its id, after the message that the
    // menu's loop has ended. While a menu is open the game's loop waits, as under a native menu.
    virtual void SetMenuBar(const MenuBar& bar) = 0;
    virtual void PlaceMenuBar(MenuBarPlace place) = 0;
    // The bar's height in client pixels; 0 where there is no bar to draw.
    virtual int MenuBarHeight() const = 0;
    // Shows a modal dialog over the picture until the handler marks it done.
    virtual void RunDialog(Dialog& dialog, IDialogHandler& handler) = 0;

    virtual void WarpCursor(int clientX, int clientY) = 0;

    // Text input for a text box that has the focus: while it is on, the input method composes
    // and commits text and the keys pressed are kept as typed keys (InputState); `area` is the
    // box in window coordinates, where the input method puts its candidate list. Off again when
    // the box loses the focus.
    virtual void StartTextInput(Rect area) = 0;
    virtual void StopTextInput() = 0;

    // Moves what the system reported since the last call into `input` and posts the matching
    // messages; the headless window applies the input script here instead.
    virtual void PumpEvents(InputState& input, MessageQueue& queue) = 0;
    // The pass's wait when nothing is due for `maxMs`: returns when the system has an event for
    // the window or the time has passed. The headless window lets one millisecond pass, as a
    // pass's pacing sleep does, so that scripted input keeps its exact times.
    virtual void WaitForEvent(uint32_t maxMs) = 0;
};

}  // namespace qor::platform
