// Finding font files and listing the installed Japanese faces through fontconfig.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace qor::platform {

// The file of the best match for a fontconfig pattern such as "IPAGothic" that also covers
// Japanese; nullopt when fontconfig knows no such font.
std::optional<std::string> FindFontFile(const std::string& patternUtf8);
// The file of the Japanese face the window's menus, dialogs and boxes are drawn with.
inline std::optional<std::string> UiFontFile() {
    return FindFontFile("monospace");
}

// The families of the installed outline fonts that cover Japanese and are fixed pitch (mono or
// dual spacing), by their Shift-JIS names (the Japanese name where the font has one), once each
// and in name order.
std::vector<std::string> JapaneseFixedPitchFaces();

}  // namespace qor::platform
