// The player's command line: the game folder and the headless runner's options.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace qor {

// Null with a message in `error` on a bad command line.
std::optional<platform::RunOptions> ParseCommandLine(const std::vector<std::string>& args,
                                                     std::string& error);
const char* UsageText();

}  // namespace qor
