// Creating the save folder.
#include "app/save_folder.h"

#include "platform/error_box.h"
#include "platform/files.h"
#include "platform/text_codec.h"

namespace qor {

// Joins "save" to the game folder, plus the subfolder if one is given, and creates the result on
// demand. MakeSaveFolder gets its path from SaveFolderPath, so both agree on the place. An
// existing folder counts as success and shows no box.
std::string SaveFolderPath(const std::string& gameDir, const std::string& subfolder) {
    std::string path = platform::GamePath(gameDir, "save");
    return subfolder.empty() ? path : platform::GamePath(path, subfolder);
}

bool MakeSaveFolder(platform::Platform& platform, const std::string& gameDir,
                    const std::string& subfolder) {
    const std::string path = SaveFolderPath(gameDir, subfolder);
    if (platform::FileExists(path) || platform::MakeDirectories(path)) return true;
    // A path that does not convert is shown as it is, so the box still names the folder.
    auto sjisPath = platform::Utf8ToSjis(path);
    ShowErrorBox(platform, Sjis("指定のフォルダ ") + (sjisPath ? *sjisPath : path) +
                               Sjis(" が作成できません。"));
    return false;
}

}  // namespace qor
