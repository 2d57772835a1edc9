// The anti-aliased glyph renderer: 4x drawing with a grey rim, 4x4 reduction to a coverage mask, a
// glyph cache, the blend of a mask into a picture, and the plain (not anti-aliased) screen font.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "graphics/buffer.h"
#include "platform/glyph_rasteriser.h"
#include "platform/message_box.h"
#include "text/heart_pictures.h"

namespace qor {

// A colour as one number: red in the low byte, then green, then blue.
using COLORREF = uint32_t;
constexpr uint8_t RedOf(COLORREF c) {
    return uint8_t(c);
}
constexpr uint8_t GreenOf(COLORREF c) {
    return uint8_t(c >> 8);
}
constexpr uint8_t BlueOf(COLORREF c) {
    return uint8_t(c >> 16);
}

// A font description in the shape the engine stores and compares.
struct LogFont {
    int32_t height = 0, width = 0, escapement = 0, orientation = 0, weight = 0;
    uint8_t italic = 0, underline = 0, strikeOut = 0, charSet = 0;
    uint8_t outPrecision = 0, clipPrecision = 0, quality = 0, pitchAndFamily = 0;
    std::string faceName;  // Shift-JIS, at most 31 bytes
};

// The font a screen carries for plain text, and its text colour.
struct ScreenFont {
    bool made = false;
    LogFont font;
    platform::IGlyphRasteriser::FaceId face = -1;
    COLORREF textColour = 0;
};

struct GlyphMask {
    const uint8_t* bits = nullptr;  // rows of RowWidth() bytes, top row first
    size_t size = 0;                // bytes; 0 when the cell is empty
};

// The tallest cell the drawing surface takes, and the size of the cache that forces a flush.
inline constexpr int kMaxCellHeight = 64;
inline constexpr size_t kGlyphCacheLimit = 1048576;

class CAntiFont {
  public:
    CAntiFont(platform::IGlyphRasteriser& rasteriser, platform::IMessageBoxes& boxes);

    // Makes the special-glyph pictures and the empty cache; does nothing the second time.
    void Init();
    // Makes the 4x font and measures the cell. A height above 64 is reported and written back
    // into `desc` as 64.
    void SetFont(LogFont& desc);
    // The mask of one character; `text` holds its bytes. Valid until the next miss.
    GlyphMask GetGlyph(uint32_t code, std::string_view text);
    // Draws a run of characters from (x, y); glyphs that would cross an edge are dropped whole.
    void DrawString(int x, int y, std::string_view text, COLORREF colour, const CBuffer& pixels);
    // One two-byte character or tag in the screen's text colour; the caller moves its pen.
    void DrawScreenGlyph(const ScreenFont& screen, const CBuffer& pixels, std::string_view text,
                         int x, int y);
    // Plain text: the screen font at its own height, full ink where the glyph covers half a
    // pixel or more, clipped at the picture's edges.
    void DrawPlain(const ScreenFont& screen, const CBuffer& pixels, std::string_view text, int x,
                   int y);

    int CellWidth() const { return m_cellWidth; }
    int CellHeight() const { return m_cellHeight; }
    int RowWidth() const { return RoundUp8(m_cellWidth); }
    int RowCount() const { return RoundUp8(m_cellHeight); }
    // The current font description, its height four times the cell height.
    const LogFont& CurrentFont() const { return m_font4x; }
    platform::IGlyphRasteriser& Rasteriser() { return m_rasteriser; }
    size_t CacheBytes() const { return m_cacheBytes; }
    size_t CacheRecords() const { return m_cache.size(); }

  private:
    struct Glyph {
        std::vector<uint8_t> mask;
    };
    static int RoundUp8(int v) { return v <= 0 ? 0 : (v + 7) & ~7; }

    void Rasterise(std::string_view text, std::vector<uint8_t>& mask);
    void DrawHeart(const HeartPicture& pic, int dx, int dy, bool half);
    void Reduce(std::vector<uint8_t>& mask) const;
    void Blend(const uint8_t* mask, int x, int y, COLORREF colour, const CBuffer& pixels) const;
    int FontIndex(const std::string& faceLower, int height);

    platform::IGlyphRasteriser& m_rasteriser;
    platform::IMessageBoxes& m_boxes;
    bool m_initialised = false;
    bool m_hasFont = false;
    LogFont m_font4x;
    platform::IGlyphRasteriser::FaceId m_face4x = -1;
    int m_cellHeight = 0, m_cellWidth = 0;

    // The 4x drawing surface, one grey byte per pixel, sized from the cell.
    std::vector<uint8_t> m_surface;
    int m_surfaceWidth = 0, m_surfaceHeight = 0;

    HeartPicture m_hearts[2]{};

    // Glyphs are keyed by the code and the (face, cell height) they were made with; a font's
    // number stays the same across flushes.
    std::vector<std::pair<std::string, int>> m_fonts;
    int m_fontIndex = -1;
    std::unordered_map<uint64_t, Glyph> m_cache;
    size_t m_cacheBytes = 0;
};

// Makes the screen's font (bold, Shift-JIS) and gives it to the renderer; the caller then copies
// the renderer's cell width into its glyph width.
void CreateScreenFont(ScreenFont& screen, CAntiFont& anti, std::string_view faceSjis, int size);
void SetScreenTextColour(ScreenFont& screen, COLORREF colour);

}  // namespace qor
