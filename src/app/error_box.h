// The error box: an OK box with the exclamation icon and the caption "QOR", over the main window.
#pragma once

#include <string_view>

#include "platform/platform.h"

namespace qor {

void ShowErrorBox(platform::Platform& platform, std::string_view textSjis);

}  // namespace qor
