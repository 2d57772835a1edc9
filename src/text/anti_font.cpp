// The anti-aliased glyph renderer and the plain screen-font output.
#include "text/anti_font.h"

#include <algorithm>
#include <cstring>

#include "base/ascii.h"
#include "platform/text_codec.h"

namespace qor {

namespace {

// Just over half of full ink (128 of 255). Rasterise uses it for the two shifted copies, then
// draws the glyph itself at 255 over them.
constexpr uint8_t kRimLevel = 0x80;

// Bytes 0xA1 to 0xDF, the single-byte katakana of Shift-JIS, fall between the two ranges and so
// count as one-byte characters.
bool IsLeadByte(unsigned char c) {
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFE);
}

// A face name folded for comparison: the ASCII letters lowered, two-byte characters kept whole,
// since a trail byte may fall in 'A'-'Z'.
std::string FaceKey(std::string_view face) {
    std::string out(face);
    for (size_t i = 0; i < out.size(); ++i) {
        if (IsLeadByte(static_cast<unsigned char>(out[i])))
            ++i;
        else
            out[i] = AsciiLower(out[i]);
    }
    return out;
}

// Height is left out because the stored font is four times as tall as the one asked for; SetFont
// compares the heights itself.
bool SameFont(const LogFont& a, const LogFont& b) {
    return a.width == b.width && a.escapement == b.escapement && a.orientation == b.orientation &&
           a.weight == b.weight && a.italic == b.italic && a.underline == b.underline &&
           a.strikeOut == b.strikeOut && a.charSet == b.charSet &&
           a.outPrecision == b.outPrecision && a.clipPrecision == b.clipPrecision &&
           a.quality == b.quality && a.pitchAndFamily == b.pitchAndFamily &&
           FaceKey(a.faceName) == FaceKey(b.faceName);
}

// Length of the character at the start of `text`: 2 for a double-byte character or an "@" tag.
size_t CharLength(std::string_view text) {
    // A lead byte or "@" with nothing after it counts as one byte, so callers never step past the
    // end of the text.
    if (text.size() < 2) return text.size();
    const auto c = static_cast<unsigned char>(text[0]);
    return (IsLeadByte(c) || c == '@') ? 2 : 1;
}

}  // namespace

CAntiFont::CAntiFont(platform::IGlyphRasteriser& rasteriser, platform::IMessageBoxes& boxes)
    : m_rasteriser(rasteriser), m_boxes(boxes) {}

void CAntiFont::Init() {
    // A second run would throw away the cached glyphs, and with them the masks already handed out.
    if (m_initialised) return;
    m_hearts[0] = MakeHeartPicture(0);
    m_hearts[1] = MakeHeartPicture(1);
    m_cache.clear();
    m_cacheBytes = 0;
    m_initialised = true;
}

void CAntiFont::SetFont(LogFont& desc) {
    // The kept description has the 4x height, so the new height is scaled before the two are
    // compared. A match skips the face lookup, the measuring and the new surface.
    if (m_hasFont && desc.height * 4 == m_font4x.height && SameFont(desc, m_font4x)) return;
    if (desc.height * 4 > kMaxCellHeight * 4) {
        m_boxes.Show(Sjis("CAntiFontクラス"),
                     Sjis("設定するフォントのポイント数が文字描画バッファのサイズ以上のポイント数で"
                          "す。\nポイント数を強い策してください。"),
                     platform::BoxButtons::Ok, platform::BoxIcon::None);
        // Writing the limit back matters to CreateScreenFont, which passes the screen's own font:
        // DrawPlain then draws at the same capped height.
        desc.height = kMaxCellHeight;
    }
    m_font4x = desc;
    m_font4x.height = desc.height * 4;
    m_face4x = m_rasteriser.ResolveFace(desc.faceName, desc.weight);
    m_hasFont = true;

    // A height of zero or less gives no rows, so the masks come out empty and the callers of
    // GetGlyph draw nothing.
    m_cellHeight = std::max(0, desc.height);
    // The cell is as wide as the wider of a long dash and a kana, and never narrower than it is
    // tall, so that two-byte characters never overlap.
    int width = 0;
    for (const char* ch : {"\x81\x5C", "\x82\xA0"}) {
        // Measured at the cell height and not at the 4x height, as the width is wanted in final
        // pixels. If neither character can be measured, the width stays 0 and the line below falls
        // back on the height.
        auto abc = m_rasteriser.Measure(m_face4x, ch, m_cellHeight);
        if (abc) width = std::max(width, abc->b + abc->c);
    }
    // For height 24, a measured width of 22 becomes 25, while 24 or 26 is kept as it is.
    m_cellWidth = width < m_cellHeight ? m_cellHeight + 1 : width;

    // The reduction reads up to 4 x RW columns and 4 x RH rows.
    m_surfaceWidth = 4 * RowWidth();
    // A cell 25 wide and 24 high has rows of 32 bytes and 24 rows, so its surface is 128 by 96.
    m_surfaceHeight = 4 * RowCount();
    m_surface.assign(size_t(m_surfaceWidth) * m_surfaceHeight, 0);
    m_fontIndex = FontIndex(FaceKey(desc.faceName), m_cellHeight);
}

// Entries are added but never removed, so going back to an earlier face and height finds its
// number again, and the glyphs still cached under it.
int CAntiFont::FontIndex(const std::string& faceLower, int height) {
    for (size_t i = 0; i < m_fonts.size(); ++i)
        if (m_fonts[i].second == height && m_fonts[i].first == faceLower) return int(i);
    m_fonts.emplace_back(faceLower, height);
    return int(m_fonts.size() - 1);
}

GlyphMask CAntiFont::GetGlyph(uint32_t code, std::string_view text) {
    if (!m_hasFont) return {};
    // The font number fills the upper 32 bits and the character code the lower: font 1 with code
    // 0x82A0 gives 0x1000082A0.
    const uint64_t key = uint64_t(uint32_t(m_fontIndex)) << 32 | code;
    if (auto it = m_cache.find(key); it != m_cache.end())
        return {it->second.mask.data(), it->second.mask.size()};
    // The test comes before the new mask is added, so the total may pass the limit by one mask.
    // With 768-byte masks, 1366 of them make 1049088 bytes, and the next miss empties the cache.
    if (m_cacheBytes > kGlyphCacheLimit) {
        m_cache.clear();
        m_cacheBytes = 0;
    }
    Glyph g;
    g.mask.assign(size_t(RowWidth()) * RowCount(), 0);
    Rasterise(text, g.mask);
    // The size has to be counted before the move below empties the mask.
    m_cacheBytes += g.mask.size();
    auto& stored = m_cache.emplace(key, std::move(g)).first->second;
    return {stored.mask.data(), stored.mask.size()};
}

void CAntiFont::Rasterise(std::string_view text, std::vector<uint8_t>& mask) {
    if (mask.empty()) return;
    // The surface is shared by successive glyphs; without this the ink of the last one would show
    // through.
    std::fill(m_surface.begin(), m_surface.end(), 0);
    const size_t len = CharLength(text);
    platform::GreyView view{m_surface.data(), m_surfaceWidth, m_surfaceHeight, m_surfaceWidth};
    if (len == 2 && text[0] == '@') {
        // "@1" picks the picture with two hearts, and any other character after "@" the single
        // one.
        const HeartPicture& pic = m_hearts[text[1] == '1' ? 1 : 0];
        DrawHeart(pic, -2, 0, true);
        DrawHeart(pic, 0, -2, true);
        DrawHeart(pic, 0, 0, false);
    } else if (len > 0) {
        // The grey copies to the left and above give every glyph a half-bright rim there.
        const std::string_view ch = text.substr(0, len);
        const int h4 = m_font4x.height;
        // Two surface pixels are half a pixel of the finished glyph. The full-strength pass must
        // come last, or the rim would dim the body of the glyph.
        m_rasteriser.Draw(m_face4x, ch, h4, -2, 0, kRimLevel, view);
        m_rasteriser.Draw(m_face4x, ch, h4, 0, -2, kRimLevel, view);
        m_rasteriser.Draw(m_face4x, ch, h4, 0, 0, 255, view);
    }
    Reduce(mask);
}

// One pass of a special glyph: the picture scaled to the 4x height, each inked sample blended
// in as an opaque source pixel would be.
void CAntiFont::DrawHeart(const HeartPicture& pic, int dx, int dy, bool half) {
    const int side = m_font4x.height;
    if (side <= 0) return;
    std::vector<int> index(side);
    // Nearest-sample scaling. The clamp is needed at larger sizes: with a side of 256, i = 255
    // gives 87.66, which rounds to 88, one past the last row or column.
    for (int i = 0; i < side; ++i)
        index[i] = std::min(kHeartSide - 1, int(float(i) * float(kHeartSide) / float(side) + 0.5f));
    for (int r = 0; r < side; ++r) {
        const int y = r + dy;
        if (y < 0 || y >= m_surfaceHeight) continue;
        uint8_t* row = &m_surface[size_t(y) * m_surfaceWidth];
        const uint8_t* src = &pic[size_t(index[r]) * kHeartSide];
        for (int c = 0; c < side; ++c) {
            const int x = c + dx;
            const int level = src[index[c]];
            if (level == 0 || x < 0 || x >= m_surfaceWidth) continue;
            const int s = half ? level / 2 : level;
            // The sample replaces what is there, even where that was brighter. The shift by 8
            // stands in for a division by 255, so full ink on an empty pixel gives 254.
            row[x] = uint8_t(row[x] + (((s - row[x]) * 255) >> 8));
        }
    }
}

void CAntiFont::Reduce(std::vector<uint8_t>& mask) const {
    const int rw = RowWidth(), rh = RowCount(), w = m_cellWidth;
    for (int r = 0; r < rh; ++r) {
        const uint8_t* rows[4];
        for (int k = 0; k < 4; ++k) rows[k] = &m_surface[size_t(4 * r + k) * m_surfaceWidth];
        uint8_t* out = &mask[size_t(r) * rw];
        for (int c = 0; c < rw; ++c) {
            int sum = 0, taken = 0;
            for (int k = 0; k < 4; ++k) {
                // With a cell width of 25, column 21 averages four sample columns, column 22 three
                // and column 24 one; from column 25 on none are taken and the mask is 0.
                if (c + 4 > w && c + k >= w) continue;  // near the cell's right edge
                for (const uint8_t* row : rows) sum += row[4 * c + k];
                ++taken;
            }
            if (taken == 4)
                out[c] = uint8_t(sum >> 4);
            else
                out[c] = taken ? uint8_t(sum / (4 * taken)) : 0;
        }
    }
}

void CAntiFont::Blend(const uint8_t* mask, int x, int y, COLORREF colour,
                      const CBuffer& pixels) const {
    const int rw = RowWidth();
    // The test uses the padded row width and wants one pixel to spare: with rows of 32 in a
    // picture 640 wide, x = 607 is drawn and 608 is not.
    if (pixels.Empty() || x < 0 || y < 0 || x + rw >= pixels.Width() ||
        y + m_cellHeight >= pixels.Height())
        return;
    const int s[3] = {BlueOf(colour), GreenOf(colour), RedOf(colour)};
    // The padding rows below the cell height stay out, although the mask holds them.
    for (int r = 0; r < m_cellHeight; ++r) {
        uint8_t* d = pixels.Row(y + r) + ptrdiff_t(x) * 4;
        const uint8_t* m = mask + size_t(r) * rw;
        for (int c = 0; c < rw; ++c, d += 4) {
            const int a = m[c];
            if (a == 0) continue;
            // The fourth byte of the pixel is left alone. At a mask value of 255, white over black
            // gives 254, while black over white reaches 0.
            for (int ch = 0; ch < 3; ++ch) d[ch] = uint8_t(d[ch] + (((s[ch] - d[ch]) * a) >> 8));
        }
    }
}

void CAntiFont::DrawString(int x, int y, std::string_view text, COLORREF colour,
                           const CBuffer& pixels) {
    size_t i = 0;
    while (i < text.size()) {
        const std::string_view rest = text.substr(i);
        const size_t len = CharLength(rest);
        const auto b0 = static_cast<unsigned char>(rest[0]);
        const uint32_t code = len == 2 ? b0 * 256u + static_cast<unsigned char>(rest[1]) : b0;
        GlyphMask g = GetGlyph(code, rest);
        if (g.size) Blend(g.bits, x, y, colour, pixels);
        // The pen moves even when the glyph was dropped at an edge. In a 25-pixel cell, a one-byte
        // character takes 13.
        x += len == 2 ? m_cellWidth : m_cellWidth / 2 + 1;
        i += len;
    }
}

void CAntiFont::DrawScreenGlyph(const ScreenFont& screen, const CBuffer& pixels,
                                std::string_view text, int x, int y) {
    if (text.size() < 2) return;
    const uint32_t code =
        static_cast<unsigned char>(text[0]) * 256u + static_cast<unsigned char>(text[1]);
    GlyphMask g = GetGlyph(code, text);
    if (g.size) Blend(g.bits, x, y, screen.textColour, pixels);
}

void CAntiFont::DrawPlain(const ScreenFont& screen, const CBuffer& pixels, std::string_view text,
                          int x, int y) {
    // A face that could not be resolved leaves `made` false, and plain text is then skipped
    // altogether.
    if (!screen.made || screen.face < 0 || text.empty() || pixels.Empty()) return;
    const int h = screen.font.height;
    if (h <= 0) return;
    // A scratch cell with a margin catches ink that leans out of the cell.
    const int margin = h / 2 + 2;
    // For height 24 the margin is 14 and the scratch cell 76 by 52, room for a glyph twice as wide
    // as it is tall.
    const int sw = 2 * h + 2 * margin, sh = h + 2 * margin;
    std::vector<uint8_t> scratch(size_t(sw) * sh, 0);
    platform::GreyView view{scratch.data(), sw, sh, sw};
    const int s[3] = {BlueOf(screen.textColour), GreenOf(screen.textColour),
                      RedOf(screen.textColour)};
    size_t i = 0;
    while (i < text.size()) {
        const std::string_view rest = text.substr(i);
        // "@" is an ordinary character here: the plain path has no special glyphs.
        const size_t len =
            IsLeadByte(static_cast<unsigned char>(rest[0])) && rest.size() >= 2 ? 2 : 1;
        std::fill(scratch.begin(), scratch.end(), 0);
        m_rasteriser.Draw(screen.face, rest.substr(0, len), h, margin, margin, 255, view);
        for (int r = 0; r < sh; ++r) {
            // The glyph was drawn at (margin, margin), so taking the margin off puts its origin at
            // (x, y). Clipping works by pixel here, unlike the whole-glyph test in Blend.
            const int ty = y + r - margin;
            if (ty < 0 || ty >= pixels.Height()) continue;
            for (int c = 0; c < sw; ++c) {
                const int tx = x + c - margin;
                if (tx < 0 || tx >= pixels.Width() || scratch[size_t(r) * sw + c] < 128) continue;
                uint8_t* d = pixels.Row(ty) + ptrdiff_t(tx) * 4;
                d[0] = uint8_t(s[0]);
                d[1] = uint8_t(s[1]);
                d[2] = uint8_t(s[2]);
            }
        }
        // The step is the full advance, with the space before and after the ink. If measuring
        // fails, a two-byte character takes the height and a one-byte character half of it.
        auto abc = m_rasteriser.Measure(screen.face, rest.substr(0, len), h);
        x += abc ? abc->a + abc->b + abc->c : (len == 2 ? h : h / 2);
        i += len;
    }
}

void CreateScreenFont(ScreenFont& screen, CAntiFont& anti, std::string_view faceSjis, int size) {
    LogFont f;
    f.height = size;
    f.weight = 700;
    f.charSet = 128;
    f.faceName = std::string(faceSjis.substr(0, 31));
    screen.font = f;
    screen.face = anti.Rasteriser().ResolveFace(f.faceName, f.weight);
    screen.made = screen.face >= 0;
    // This must follow the copy into screen.font, since SetFont may lower the height in place. It
    // runs even when the face was not found.
    anti.SetFont(screen.font);
}

void SetScreenTextColour(ScreenFont& screen, COLORREF colour) {
    screen.textColour = colour;
}

}  // namespace qor
