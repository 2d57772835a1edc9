// Shot writing shared by the headless and the SDL window.
#include "platform/shots.h"

#include <cstdio>

#include "platform/png_io.h"

namespace qor::platform {

void WriteDueShots(std::vector<Shot>& shots, const uint32_t* front, uint32_t nowMs) {
    constexpr int kWidth = 800, kHeight = 600;
    for (Shot& s : shots) {
        if (s.path.empty() || s.ms > nowMs) continue;
        if (!WritePng(s.path, front, kWidth, kHeight, kWidth))
            std::fprintf(stderr, "qor: could not write %s\n", s.path.c_str());
        s.path.clear();
    }
}

}  // namespace qor::platform
