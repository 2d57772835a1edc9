// Draws and measures Shift-JIS characters of a named face at a given cell height into grey images.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace qor::platform {

// One byte per pixel, 0 = no ink, 255 = full ink, top row first.
struct GreyView {
    uint8_t* pixels = nullptr;
    int width = 0, height = 0, pitch = 0;
};

// The advance of a character in three parts: A before the ink, B the ink, C after it.
struct AbcWidths {
    int a = 0, b = 0, c = 0;
};

class IGlyphRasteriser {
  public:
    using FaceId = int;
    virtual ~IGlyphRasteriser() = default;

    // The face a game's Shift-JIS face name and weight stand for; always one that covers
    // Japanese when such a face exists at all. Negative when no face can be found.
    virtual FaceId ResolveFace(std::string_view faceSjis, int weight) = 0;
    // Nullopt when the character cannot be measured.
    virtual std::optional<AbcWidths> Measure(FaceId face, std::string_view sjisChar,
                                             int cellHeight) = 0;
    // Draws one character whose cell has its top-left corner at (x, y); the cell is cellHeight
    // rows high and the baseline sits at the face's ascent. Each covered pixel moves toward
    // `level` by its coverage; uncovered pixels are left as they are.
    virtual void Draw(FaceId face, std::string_view sjisChar, int cellHeight, int x, int y,
                      uint8_t level, GreyView target) = 0;
    // The UTF-8 family name of a resolved face, for diagnostics and tests.
    virtual std::string FamilyName(FaceId face) const = 0;
};

// FreeType and fontconfig.
std::unique_ptr<IGlyphRasteriser> CreateFontRasteriser();

}  // namespace qor::platform
