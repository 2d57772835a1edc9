// The headless runner's input file: one event a line, "MS ACTION [ARGS]".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qor::platform {

struct InputEvent {
    enum class Kind { Click, RightClick, Move, Key, Down, Up, Wheel, Text, Compose, Menu, Close };
    uint32_t ms = 0;
    Kind kind = Kind::Key;
    bool hasPoint = false;
    int x = 0, y = 0;
    int scanCode = 0;  // Key, Down, Up
    int wheel = 0;     // notches, positive away from the user
    int menuId = 0;    // Menu: the command of the item clicked
    std::string text;  // UTF-8
};

// The scan code of a key name of the input file, or -1.
int ScanCodeForKeyName(const std::string& name);

// Parses the whole file; on a bad line returns nullopt and describes it in `error`.
std::optional<std::vector<InputEvent>> ParseInputScript(const std::string& text,
                                                        std::string& error);

}  // namespace qor::platform
