// Writing the --shot pictures of the front picture once the clock reaches their times.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/platform.h"

namespace qor::platform {

// Writes every shot whose time has come as an 800x600 PNG of `front` (pitch 800), once each;
// a file that cannot be written is reported on stderr.
void WriteDueShots(std::vector<Shot>& shots, const uint32_t* front, uint32_t nowMs);

}  // namespace qor::platform
