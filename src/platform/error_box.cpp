// The error box and plain message boxes.
#include "platform/error_box.h"

#include "platform/text_codec.h"

namespace qor {

// Puts OK-only boxes on the screen through the platform's box service. The error box first raises
// the main window when there is one, while debug messages go through the plain message box with a
// fixed caption.
void ShowErrorBox(platform::Platform& platform, std::string_view textSjis) {
    if (platform.video().HasWindow()) platform.video().Raise();
    platform.boxes().Show("QOR", textSjis, platform::BoxButtons::Ok,
                          platform::BoxIcon::Exclamation);
}

void ShowMessage(platform::Platform& platform, std::string_view captionSjis,
                 std::string_view textSjis) {
    platform.boxes().Show(captionSjis, textSjis, platform::BoxButtons::Ok, platform::BoxIcon::None);
}

void ShowDebugMessage(platform::Platform& platform, std::string_view textSjis) {
    ShowMessage(platform, Sjis("デバッグ"), textSjis);
}

}  // namespace qor
