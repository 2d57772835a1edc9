// The release both programs, the player and qortool, report with --version.
#pragma once

namespace qor {

inline constexpr const char* kVersion = "0.1";

}  // namespace qor
