// What the player, the window buttons and the "float" command open: the save and load screens as
// modal steps, and a document or address handed to the desktop's opener.
#include <algorithm>

#include "app/engine.h"
#include "app/qor_base.h"
#include "base/ascii.h"
#include "platform/error_box.h"
#include "platform/files.h"
#include "platform/text_codec.h"

namespace qor {

bool Engine::OpenSaveScreen() {
    if (!script.saveEnabled) return false;
    const int state =
        core.RunModalStep(saveMode, [this] { return saveMode.RunScreen(SaveScreenKind::Save); });
    return state >= 0;
}

bool Engine::OpenLoadScreen() {
    if (!script.loadEnabled) return false;
    const int state =
        core.RunModalStep(saveMode, [this] { return saveMode.RunScreen(SaveScreenKind::Load); });
    return state > 0;
}

namespace {

bool IsWebAddress(std::string_view text) {
    const bool web =
        AsciiStartsWithNoCase(text, "http://") || AsciiStartsWithNoCase(text, "https://");
    return web && std::none_of(text.begin(), text.end(), [](char c) {
               return static_cast<unsigned char>(c) <= 0x20 || c == 0x7F;
           });
}

}  // namespace

void Engine::OpenDocument(std::string_view sjisTarget) {
    std::string target;
    if (IsWebAddress(sjisTarget)) {
        target = platform::SjisToUtf8(sjisTarget);
    } else if (IsSafeResourceName(sjisTarget)) {
        // A file of the game folder, never anything outside it.
        const std::string path = platform::GamePath(gameDir, sjisTarget);
        if (platform::FileExists(path) && !platform::IsDirectory(path)) target = path;
    }
    if (target.empty() || !platform.opener().Open(target))
        ShowMessage(platform, Sjis("エラー"),
                    Sjis("開くことができません：") + std::string(sjisTarget));
}

}  // namespace qor
