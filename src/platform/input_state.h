// Keyboard and mouse state as the platform last saw it, keyed by the engine's scan codes.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qor::platform {

// The engine's scan codes: the PC set-1 codes, with 0x80 added for the extended keys.
namespace scan {
inline constexpr uint8_t kEscape = 0x01, kBackspace = 0x0E, kTab = 0x0F, kEnter = 0x1C,
                         kLeftCtrl = 0x1D, kA = 0x1E, kLeftShift = 0x2A, kZ = 0x2C, kX = 0x2D,
                         kC = 0x2E, kV = 0x2F, kRightShift = 0x36, kSpace = 0x39, kNumpad8 = 0x48,
                         kNumpad4 = 0x4B, kNumpad6 = 0x4D, kNumpad2 = 0x50, kNumpadEnter = 0x9C,
                         kRightCtrl = 0x9D, kHome = 0xC7, kUp = 0xC8, kPageUp = 0xC9, kLeft = 0xCB,
                         kRight = 0xCD, kEnd = 0xCF, kDown = 0xD0, kPageDown = 0xD1, kDelete = 0xD3;
}  // namespace scan

// What was typed while text input is on (a text box has the focus): a key pressed, key repeats
// included, or text the input method committed.
struct TypedInput {
    uint8_t scanCode = 0;  // 0 for committed text
    bool ctrl = false, alt = false;
    std::string text;  // Shift-JIS
    bool operator==(const TypedInput&) const = default;
};

struct InputState {
    std::array<bool, 256> keys{};   // by scan code
    std::array<bool, 3> buttons{};  // 0 left, 1 right, 2 middle
    int cursorX = 0, cursorY = 0;   // client coordinates
    // In order, not yet taken.
    std::vector<TypedInput> typed;
    // What the input method is composing, in Shift-JIS; empty when it composes nothing.
    std::string composition;

    // Focus loss drops every held key and button, as no release will arrive for them.
    void ClearHeld() {
        keys.fill(false);
        buttons.fill(false);
    }
};

}  // namespace qor::platform
