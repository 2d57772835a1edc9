// The scene tables the script builds: sprites (sprite 0 is the background layer), message windows
// with their decorations and buttons, buttons, gauges, the backlog window, and the scene-wide
// values.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "graphics/picture.h"
#include "script/states.h"

namespace qor {

// Save files keep most picture names in 16-byte fields (window buttons and labels in 32).
inline constexpr size_t kSavedNameBytes = 16;

// Sprite classes.
inline constexpr int kSpriteNormal = 0, kSpriteSystem = 1, kSpriteSystemOpacity = 2,
                     kSpriteFixed = 3;
// Blend modes.
inline constexpr int kBlendAlpha = 0, kBlendAdd = 1, kBlendBlack = 2, kBlendColour = 3;
// Button states.
inline constexpr int kButtonNormal = 0, kButtonHidden = 3;

// The common core of sprites, buttons, window decorations, windows and gauges.
struct PictureObject : Picture {
    uint8_t red = 0, green = 0, blue = 0;
    uint8_t background = 0;  // 1 while the background layer shows a picture of "bgon"/"cgon"
    int16_t x = 0, y = 0;
    uint8_t framesMinus1 = 0;  // frames stacked vertically, minus one
    int8_t mix = 0;
    uint8_t shownByChon = 0;
    uint8_t blendMode = kBlendAlpha;
    uint8_t frame = 0;  // sprites: current frame; buttons: state
    uint8_t spriteClass = kSpriteNormal;
    uint8_t anchor = 0;  // 0 left, 1 centre, 2 right
    // Cell animations: the draws each group still waits before its next run (0: draw a wait,
    // -1: running).
    std::vector<int> groupWait;

    // The picture is there to draw: a name, and pixels of a kind that draws.
    bool Shows() const { return !name.empty() && kind != 0; }
    // Height of one stacked frame (the animations keep the frame height in `height`).
    int FrameHeight() const {
        if (kind == kKindAnimStacked || kind == kKindAnimRunLength) return height;
        return height / (framesMinus1 + 1);
    }
    // Square icon frames stacked vertically; no icon without a picture of some width.
    int IconFrames() const { return Shows() && width > 0 ? height / width : 0; }
};

struct WindowButton {
    PictureObject pic;   // three stacked frames: normal, hover, pressed
    std::string action;  // up to 200 bytes
    uint8_t state = kButtonNormal;
    std::unique_ptr<PictureObject> label;  // drawn as a system picture
};

// The fields of a message window that the text display reads and writes. Coordinates of the
// text are relative to the window position.
struct TextWindow {
    int state = kWindowOff;  // 0 hidden (by the player, or waiting for the next text), 1 shown
    int16_t x = 0, y = 0;
    int16_t originX = 0, originY = 0, penX = 0, penY = 0;
    int8_t lineGap = 0, charGap = 0, lines = 1, charsPerLine = 1;
    int8_t column = 0, row = 0;
};

struct MessageWindow : TextWindow {
    int16_t width = 0, height = 0;
    // The window's own picture core: colour bytes, background flag and mix (kept for saves).
    uint8_t red = 0, green = 0, blue = 0, background = 0;
    int8_t mix = 0;
    int16_t boxX = 0, boxY = 0, boxWidth = 0, boxHeight = 0;
    uint8_t boxRed = 0, boxGreen = 0, boxBlue = 0, boxOpacity = 0;
    PictureObject frameObj;
    int16_t frameX = 0, frameY = 0;
    // Icons stand at their x, y relative to the window. The click icon follows the text (the
    // text layer moves it to the pen) when "wnd" 7 gave -1 for x or y; the page icon always does.
    PictureObject clickIcon, pageIcon;
    bool clickFollows = false;
    std::vector<WindowButton> buttons;
};

struct Button : PictureObject {
    std::string label;  // up to 256 bytes, Shift-JIS
    int16_t labelX = 0, labelY = 0;
    Button() { frame = kButtonHidden; }
};

// Position, size, colour and mix live in the core.
struct Gauge : PictureObject {
    int16_t maximum = 0, direction = 0, value = 0;
    uint8_t shown = 0;
};

inline constexpr int kBacklogButtons = 5;

struct BacklogWindow {
    MessageWindow window = Whole();
    std::array<PictureObject, kBacklogButtons> buttons;
    int setting = 0;  // "wbl" 10

    static MessageWindow Whole() {
        MessageWindow w;
        w.width = 800;
        w.height = 600;
        return w;
    }
};

struct SceneTables {
    std::vector<PictureObject> sprites;
    std::vector<MessageWindow> windows;
    std::vector<Button> buttons;
    std::vector<Gauge> gauges;
    BacklogWindow backlog;
    int currentWindow = -1;  // -1 before the first window table

    uint32_t fillColour = 0;  // COLORREF; 0: none
    int clickedButton = -1;

    MessageWindow* Current() {
        return currentWindow >= 0 && currentWindow < static_cast<int>(windows.size())
                   ? &windows[currentWindow]
                   : nullptr;
    }
};

}  // namespace qor
