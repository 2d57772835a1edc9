// The save folder inside the game folder, created when it is missing.
#pragma once

#include <string>

#include "platform/platform.h"

namespace qor {

std::string SaveFolderPath(const std::string& gameDir, const std::string& subfolder = {});
// True when the folder exists or was created; otherwise shows the message through the error box.
bool MakeSaveFolder(platform::Platform& platform, const std::string& gameDir,
                    const std::string& subfolder = {});

}  // namespace qor
