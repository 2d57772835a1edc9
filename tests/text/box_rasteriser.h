// A rasteriser for tests: every character is a box of known coverage, so layout and masks can be
// predicted without font files.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/glyph_rasteriser.h"
#include "platform/message_box.h"

namespace qor::testing {

class BoxRasteriser final : public platform::IGlyphRasteriser {
  public:
    struct DrawCall {
        FaceId face;
        std::string text;
        int cellHeight, x, y;
        uint8_t level;
    };

    // The ink of a character at a cell position (column, row) for a cell height; by default the
    // middle half of the cell in both directions.
    std::function<bool(int col, int row, int cellHeight)> ink = [](int c, int r, int h) {
        return c >= h / 4 && c < 3 * h / 4 && r >= h / 4 && r < 3 * h / 4;
    };
    // The advance of a two-byte character as B + C, in eighths of the cell height; narrower than
    // the cell by default, as in most faces.
    int advanceEighths = 7;

    FaceId ResolveFace(std::string_view faceSjis, int weight) override {
        for (size_t i = 0; i < faces.size(); ++i)
            if (faces[i] == faceSjis) return FaceId(i);
        faces.emplace_back(faceSjis);
        return FaceId(faces.size() - 1);
    }
    std::optional<platform::AbcWidths> Measure(FaceId, std::string_view ch, int h) override {
        const int adv = ch.size() == 2 ? h * advanceEighths / 8 : h / 2;
        return platform::AbcWidths{0, adv, 0};
    }
    void Draw(FaceId face, std::string_view ch, int h, int x, int y, uint8_t level,
              platform::GreyView t) override {
        draws.push_back({face, std::string(ch), h, x, y, level});
        for (int r = 0; r < h; ++r)
            for (int c = 0; c < 2 * h; ++c) {
                const int tx = x + c, ty = y + r;
                if (tx < 0 || ty < 0 || tx >= t.width || ty >= t.height || !ink(c, r, h)) continue;
                t.pixels[ty * t.pitch + tx] = level;
            }
    }
    std::string FamilyName(FaceId f) const override { return faces.at(f); }

    std::vector<std::string> faces;
    std::vector<DrawCall> draws;
};

// Message boxes recorded as "caption|text" in Shift-JIS.
class RecordingBoxes final : public platform::IMessageBoxes {
  public:
    platform::BoxAnswer Show(std::string_view caption, std::string_view text, platform::BoxButtons,
                             platform::BoxIcon) override {
        shown.push_back(std::string(caption) + "|" + std::string(text));
        return platform::BoxAnswer::Ok;
    }
    std::vector<std::string> shown;
};

}  // namespace qor::testing
