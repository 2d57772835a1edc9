// The choice records a choice block fills and the interface of the message window that shows them.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace qor {

inline constexpr int kMaxChoices = 15;

struct ChoiceRecord {
    int16_t x = 0, y = 0, width = 0, height = 0;  // screen pixels
    int inputA = 0, inputB = 0;                   // kept for the choice input
    std::string text;                             // Shift-JIS, at most 256 bytes
};

struct ChoiceTable {
    std::array<ChoiceRecord, kMaxChoices> records;
    int count = 0;
    int highlighted = -1;  // -1: none
};

// What the layout needs from the current message window.
struct ChoiceMetrics {
    int glyphWidth = 0, pitch = 0, charsPerRow = 1, glyphHeight = 0, lineSpacing = 0;
    int textX = 0, textY = 0;
};

// The current message window as the choice block sees it; the text layer implements it and
// registers it with the command registry.
class IChoiceWindow {
  public:
    virtual ~IChoiceWindow() = default;
    // False when no message window is current; otherwise fills the metrics.
    virtual bool CurrentWindow(ChoiceMetrics& metrics) = 0;
    virtual void ShowIfHidden() = 0;
    // Draws every choice over what the window shows: the highlighted one (if any) over the cell
    // picture in the text colour, the others in grey.
    virtual void DrawChoices(const ChoiceTable& table) = 0;
    // Draws one choice again after the highlight moved to it or away from it: its area is put
    // back first.
    virtual void RedrawChoice(const ChoiceTable& table, int index) = 0;
};

}  // namespace qor
