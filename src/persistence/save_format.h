// The words, tags and field sizes the save-file writer and reader share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "persistence/save_file.h"

namespace qor::save_format {

inline constexpr uint32_t kMarker = 1;
inline constexpr size_t kHeaderPaddingBytes = 12;

// Fixed text fields; each holds one byte less than its size, for the terminator.
inline constexpr size_t kMemoField = 64, kTextField = 32, kNameField = 16;

inline constexpr size_t kWindowWords = 18, kWindowButtonWords = 28, kSpriteWords = 12,
                        kScreenEffectWords = 14, kGaugeWords = 10;
// The smallest choice: four words and an empty text.
inline constexpr size_t kMinChoiceBytes = 5 * 4;

// A section tag: up to three letters in a word, the first in the lowest byte.
struct Tag {
    const char* name;
    uint32_t word;
};
constexpr Tag MakeTag(const char* name) {
    uint32_t w = 0;
    for (int i = 0; name[i]; ++i)
        w |= static_cast<uint32_t>(static_cast<uint8_t>(name[i])) << 8 * i;
    return {name, w};
}
inline constexpr Tag kFrames = MakeTag("STK"), kVariables = MakeTag("VAR"),
                     kConstants = MakeTag("DEF"), kChoices = MakeTag("SEL"),
                     kWindows = MakeTag("WND"), kWindowFrame = MakeTag("FRM"),
                     kClickIcon = MakeTag("FP"), kPageIcon = MakeTag("PP"),
                     kButtons = MakeTag("BTN"), kSprites = MakeTag("SPR"),
                     kScreenEffects = MakeTag("BUF"), kAnimations = MakeTag("ANM"),
                     kGauges = MakeTag("GG");

// The element names a container's kind gives its elements.
inline bool IsElementName(std::string_view name) {
    return name == "que" || name == "stack" || name == "pool";
}

// "window 2": how the writer's notes and the reader's errors name a record.
inline std::string Numbered(const char* what, size_t i) {
    return std::string(what) + " " + std::to_string(i);
}

constexpr uint32_t Pack(PackedBytes b) {
    return static_cast<uint32_t>(b.first) << 24 | static_cast<uint32_t>(b.second) << 16 |
           static_cast<uint32_t>(b.third) << 8 | b.fourth;
}
constexpr PackedBytes Unpack(uint32_t w) {
    return {static_cast<uint8_t>(w >> 24), static_cast<uint8_t>(w >> 16),
            static_cast<uint8_t>(w >> 8), static_cast<uint8_t>(w)};
}

}  // namespace qor::save_format
