// The error box: an OK box with the exclamation icon and the caption "QOR", over the main window;
// the plain message box the subsystems report through with their own captions, and the "デバッグ"
// box most of those reports use.
#pragma once

#include <string_view>

#include "platform/platform.h"

namespace qor {

void ShowErrorBox(platform::Platform& platform, std::string_view textSjis);
// An OK box with the given caption ("デバッグ", "エラー", "警告", ...), both texts Shift-JIS.
void ShowMessage(platform::Platform& platform, std::string_view captionSjis,
                 std::string_view textSjis);
// ShowMessage with the caption "デバッグ", the caption of most of the engine's reports.
void ShowDebugMessage(platform::Platform& platform, std::string_view textSjis);

}  // namespace qor
