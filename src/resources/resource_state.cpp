// Opening the game's archives at start, and what to say of one that is not open.
#include "resources/resource_state.h"

#include "platform/text_codec.h"

namespace qor {

// Opens the five archives from the game folder, giving out their pointers whether or not a file
// opened, and words the message for one that is not open, telling a missing file from an
// unreadable one.
void ResourceState::OpenArchives(const std::string& gameDir) {
    const auto openArc = [&](CArc& arc, const char* file) {
        arc.Open(platform::GamePath(gameDir, file), 0);
        return &arc;
    };
    pictures = openArc(grpArc, kPictureArchive);
    scripts = openArc(scrArc, kScriptArchive);
    openArc(cvArc, kVoiceArchive);
    cvArc.Close();
    voices.store(nullptr);
    music = openArc(bgmArc, kMusicArchive);
    effects = openArc(seArc, kEffectArchive);
}

std::string ArchiveProblem(const std::string& gameDir, std::string_view kindUtf8,
                           const char* file) {
    const std::string path = platform::GamePath(gameDir, file);
    const char* why =
        platform::FileExists(path) ? " を読み込めません。\n" : " が見つかりません。\n";
    // A path that has no Shift-JIS form is shown as it stands.
    return Sjis(std::string(kindUtf8) + " " + file + why) +
           platform::Utf8ToSjis(path).value_or(path);
}

}  // namespace qor
