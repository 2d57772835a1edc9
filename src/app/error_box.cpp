// The error box.
#include "app/error_box.h"

#include "platform/text_codec.h"

namespace qor {

// Raises the main window, if there is one, then shows the text in an OK box.
void ShowErrorBox(platform::Platform& platform, std::string_view textSjis) {
    if (platform.video().HasWindow()) platform.video().Raise();
    platform.boxes().Show("QOR", textSjis, platform::BoxButtons::Ok, platform::BoxIcon::Exclamation);
}

}  // namespace qor
