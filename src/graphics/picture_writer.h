// Writing picture files in the engine's own dialect: unpadded rows, full 256-entry palettes, the
// picture kind in the bit-count field, and the run-length streams of kinds 32, -8, 1, 2 and 3.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "graphics/picture.h"

namespace qor {

// One sequence of an animation: its repeat type (2 plays once) and the frames of its steps.
struct AnimationSequence {
    int repeatType = 0;
    std::vector<int> frames;
};

// A frame of a cell animation: its picture, placed at (x, y), in cell group `group`.
struct CellFrame {
    int x = 0, y = 0, group = 0;
    RgbaImage image;
};

struct EncodeResult {
    std::vector<uint8_t> file;  // empty on failure
    std::string error;          // why the image cannot be held by the kind
    bool ok() const { return error.empty(); }
};

// Kinds 8 (opaque, at most 256 colours), 24 (opaque), 32 (any alpha) and -8 (at most 256 colours
// among the visible pixels). Transparent pixels keep no colour.
EncodeResult EncodePicture(int kind, const RgbaImage& image);
// A transition mask: kind 8, each pixel's index its grey level (the red channel; the image must
// be grey), stored bottom row first as masks must be.
EncodeResult EncodeMask(const RgbaImage& image);
// Animations of kind 1 (frame 0 opaque) or 3: frames of one size, stacked when decoded.
EncodeResult EncodeAnimation(int kind, const std::vector<RgbaImage>& frames,
                             const std::vector<AnimationSequence>& sequences);
// Kind 2: frames with their own rectangles; consecutive frames of one group form a cell group.
EncodeResult EncodeCellAnimation(int width, int height, const std::vector<CellFrame>& frames,
                                 const std::vector<AnimationSequence>& sequences);

}  // namespace qor
