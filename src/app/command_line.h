// The player's command line: the game folder, the headless runner's options, help and version.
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
// When the command line asks for help or the version, prints it to standard output and gives the
// exit code; otherwise nothing.
std::optional<int> AnswerHelpOrVersion(const std::vector<std::string>& args);

}  // namespace qor
