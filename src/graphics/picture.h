// The engine's picture files: the seven kinds (8, 24, 32, -8 and the animations 1, 2, 3), their
// decoding into a scene object's picture fields, and the mono colour conversion.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/byte_reader.h"
#include "graphics/buffer.h"

namespace qor {

inline constexpr int kPictureHeaderSize = 54;
inline constexpr size_t kPictureNameSize = 20;  // with the terminator

// Picture kinds (the bit-count field's low byte as a signed number).
inline constexpr int8_t kKindIndexed = 8, kKindColour = 24, kKindRunLength = 32,
                        kKindIndexedRunLength = -8, kKindAnimStacked = 1, kKindAnimCells = 2,
                        kKindAnimRunLength = 3;

// An image as tools and generators hold it: 0xAARRGGBB per pixel (B, G, R, A in memory), rows
// top first, no gaps.
struct RgbaImage {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// A frame or group picture of a cell animation, with its rectangle and cell group.
struct CellPicture {
    int x = 0, y = 0, width = 0, height = 0;
    int group = 0;
    std::vector<uint8_t> pixels;  // width x height x 4
    CBuffer View(const int* vectorFlag) {
        return CBuffer::View(pixels.data(), width, height, width * 4, vectorFlag);
    }
};

// Per-sequence state of a cell animation.
struct CellSequence {
    int steps = 0;
    int current = 0;
    int repeat = 1;  // 0 when the record's repeat type is 2 (play once)
};

// The picture fields of a scene object.
struct Picture {
    int8_t kind = 0;
    int16_t width = 0, height = 0;  // for animations the height of one frame
    std::array<uint8_t, 1024> palette{};
    // Kinds 24, 32, 1, 3: 32-bit pixels (animations stacked); 8 and -8: the index plane, then the
    // alpha plane; an unknown kind: the file as read.
    std::vector<uint8_t> pixels;
    std::string name;
    // Animations.
    int frameCount = 0, sequenceCount = 0;
    std::vector<uint8_t> sequenceBlock;
    int currentSequence = 0, currentStep = 0;
    // Kind 2: the frame pictures, then one picture per cell group after the first.
    std::vector<CellPicture> cells;
    std::vector<CellSequence> sequences;

    bool IsIndexed() const { return kind == kKindIndexed || kind == kKindIndexedRunLength; }
    bool IsAnimation() const {
        return kind == kKindAnimStacked || kind == kKindAnimCells || kind == kKindAnimRunLength;
    }
    const uint8_t* IndexPlane() const { return pixels.data(); }
    const uint8_t* AlphaPlane() const {
        return pixels.data() + static_cast<size_t>(width) * height;
    }
    // The 32-bit pixels (kinds 24, 32, 1, 3) as an image; animations are frameCount frames tall.
    CBuffer View(const int* vectorFlag) {
        const int rows =
            kind == kKindAnimStacked || kind == kKindAnimRunLength ? height * frameCount : height;
        return CBuffer::View(pixels.data(), width, rows, width * 4, vectorFlag);
    }
    // The frame a sequence step names; -1 when the sequence or step does not exist.
    int StepFrame(int sequence, int step) const;
    // A sequence's repeat type (2: played once) and step count; false when the block does not
    // hold its record and steps whole.
    bool SequenceRecord(int sequence, int& repeatType, int& steps) const;
    // Frees everything; the object shows nothing.
    void Clear();

  private:
    // The reader at a sequence's steps, its repeat type and step count set.
    std::optional<ByteReader> Sequence(int sequence, int& repeatType, int& steps) const;
};

enum class DecodeStatus { Ok, Malformed };

struct DecodeOptions {
    bool mask = false;     // a transition mask: kind 8 only, made 800x600
    bool expand8 = false;  // a kind-8 picture becomes 32-bit pixels and kind 24
};

// Decodes a whole picture file into `pic`. On failure `pic` is left exactly as it was. When the
// kind, width and height stay the same and it is not an animation, the pixel memory is reused.
DecodeStatus DecodePicture(std::span<const uint8_t> file, Picture& pic, DecodeOptions options = {});

// Decodes a kind 32 or -8 file into a 32-bit image of its size (made or remade as needed); kind -8
// takes the palette colour with the run's alpha. Other kinds and bad files leave `dst` alone and
// return false.
bool DecodeRunLengthPicture(std::span<const uint8_t> file, CBuffer& dst, const int* vectorFlag);

// A decoded picture as an image: index kinds through their palette (with the alpha plane for -8),
// transparent pixels as 0; animations as a strip of their frames, top to bottom (cell frames
// left-aligned at their own sizes). Empty for kinds that are not decoded.
RgbaImage ToImage(const Picture& pic);

// The mono conversion of one B, G, R pixel row in place (the fourth byte kept); mode -1 is off.
void MonoRow(uint8_t* pixels, size_t count, int mode);
// Converts a freshly loaded picture (frame by frame; index kinds are not converted).
void ApplyMono(Picture& pic, int mode);

}  // namespace qor
