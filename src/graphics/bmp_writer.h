// The bitmap export: a picture of any kind as a standard 24-bit BMP file.
#pragma once

#include <cstdint>
#include <vector>

#include "graphics/picture.h"

namespace qor {

// The picture's colours (an animation's frames as stacked, a cell animation's first frame),
// bottom row first, rows padded to 4 bytes. Empty when the picture has no pixels to write.
std::vector<uint8_t> EncodeBmp24(const Picture& pic);

}  // namespace qor
