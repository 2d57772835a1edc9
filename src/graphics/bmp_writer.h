// The bitmap export: a picture as a standard 24-bit BMP file.
#pragma once

#include <cstdint>
#include <vector>

#include "graphics/picture.h"

namespace qor {

// The image's colours, bottom row first, rows padded to 4 bytes; empty for an empty image.
std::vector<uint8_t> EncodeBmp24(const RgbaImage& image);

}  // namespace qor
