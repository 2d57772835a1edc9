// SDL scancode to engine scan code table.
#include "platform/sdl_keymap.h"

#include <SDL.h>

#include "platform/input_state.h"

namespace qor::platform {

// Turns a physical SDL key position into the code that indexes the engine's key state, one case
// for each key and no state of its own. Being keyed on scancodes and not on keycodes, the result
// does not change with the keyboard layout. The event handler in sdl_platform.cpp calls it for key
// presses and releases alike.
int ScanCodeFromSdl(int sdl) {
    switch (sdl) {
        case SDL_SCANCODE_ESCAPE:
            return scan::kEscape;
        case SDL_SCANCODE_BACKSPACE:
            return scan::kBackspace;
        case SDL_SCANCODE_TAB:
            return scan::kTab;
        case SDL_SCANCODE_RETURN:
            return scan::kEnter;
        // The two Enter keys stay distinct here, as do the two Ctrl keys and the two Shift keys.
        case SDL_SCANCODE_KP_ENTER:
            return scan::kNumpadEnter;
        case SDL_SCANCODE_LCTRL:
            return scan::kLeftCtrl;
        case SDL_SCANCODE_RCTRL:
            return scan::kRightCtrl;
        case SDL_SCANCODE_LSHIFT:
            return scan::kLeftShift;
        case SDL_SCANCODE_RSHIFT:
            return scan::kRightShift;
        case SDL_SCANCODE_Z:
            return scan::kZ;
        case SDL_SCANCODE_X:
            return scan::kX;
        case SDL_SCANCODE_C:
            return scan::kC;
        case SDL_SCANCODE_V:
            return scan::kV;
        case SDL_SCANCODE_SPACE:
            return scan::kSpace;
        case SDL_SCANCODE_KP_8:
            return scan::kNumpad8;
        case SDL_SCANCODE_KP_4:
            return scan::kNumpad4;
        case SDL_SCANCODE_KP_6:
            return scan::kNumpad6;
        case SDL_SCANCODE_KP_2:
            return scan::kNumpad2;
        case SDL_SCANCODE_HOME:
            return scan::kHome;
        case SDL_SCANCODE_UP:
            return scan::kUp;
        case SDL_SCANCODE_PAGEUP:
            return scan::kPageUp;
        case SDL_SCANCODE_LEFT:
            return scan::kLeft;
        case SDL_SCANCODE_RIGHT:
            return scan::kRight;
        case SDL_SCANCODE_END:
            return scan::kEnd;
        case SDL_SCANCODE_DOWN:
            return scan::kDown;
        case SDL_SCANCODE_PAGEDOWN:
            return scan::kPageDown;
        case SDL_SCANCODE_DELETE:
            return scan::kDelete;
        // Zero means no key, so callers test for it before they index the key state. Alt and A end
        // here too; the event handler deals with both by itself.
        default:
            return 0;
    }
}

}  // namespace qor::platform
