// Finding font files through fontconfig.
#pragma once

#include <optional>
#include <string>

namespace qor::platform {

// The file of the best match for a fontconfig pattern such as "IPAGothic" that also covers
// Japanese; nullopt when fontconfig knows no such font.
std::optional<std::string> FindFontFile(const std::string& patternUtf8);

}  // namespace qor::platform
