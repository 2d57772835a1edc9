// The glyph renderer: masks, rims, reduction at the cell edge, cache, blend, edges, special glyphs.
#include "text/anti_font.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/text_codec.h"
#include "text/box_rasteriser.h"

namespace qor {
namespace {

using testing::BoxRasteriser;
using testing::RecordingBoxes;

struct Picture {
    std::vector<uint32_t> px = std::vector<uint32_t>(800 * 600, 0);
    CBuffer view = CBuffer::View(reinterpret_cast<uint8_t*>(px.data()), 800, 600, 3200, nullptr);
    const CBuffer& target() { return view; }
    uint32_t at(int x, int y) const { return px[y * 800 + x]; }
};

struct Fixture : ::testing::Test {
    BoxRasteriser ras;
    RecordingBoxes boxes;
    CAntiFont font{ras, boxes};

    void SetUp() override { font.Init(); }
    LogFont Font(int height, std::string face = "face") {
        LogFont f;
        f.height = height;
        f.weight = 700;
        f.charSet = 128;
        f.faceName = std::move(face);
        font.SetFont(f);
        return f;
    }
    std::vector<uint8_t> Mask(std::string_view ch) {
        const auto b0 = static_cast<unsigned char>(ch[0]);
        const uint32_t code = ch.size() == 2 ? b0 * 256u + static_cast<unsigned char>(ch[1]) : b0;
        GlyphMask g = font.GetGlyph(code, ch);
        return {g.bits, g.bits + g.size};
    }
};

using AntiFontTest = Fixture;

TEST_F(AntiFontTest, MaskHasInkInsideAndHalfBrightRimOnLeftAndTop) {
    Font(16);                         // box at cell columns and rows 4..11
    ASSERT_EQ(font.CellWidth(), 17);  // a narrow advance is widened to height + 1
    const int rw = font.RowWidth();
    ASSERT_EQ(rw, 24);
    auto m = Mask("\x82\xA0");
    ASSERT_EQ(m.size(), size_t(16 * 24));
    auto at = [&](int r, int c) { return int(m[r * rw + c]); };
    EXPECT_EQ(at(8, 8), 255);
    EXPECT_EQ(at(8, 11), 255);  // the right edge has no rim
    EXPECT_EQ(at(8, 3), 64);    // two grey sub-columns of four
    EXPECT_EQ(at(3, 8), 64);    // two grey sub-rows of four
    EXPECT_EQ(at(3, 3), 0);
    EXPECT_EQ(at(8, 12), 0);
    EXPECT_EQ(at(12, 8), 0);

    // The 4x font draws the rim copies first, then the white glyph.
    ASSERT_EQ(ras.draws.size(), 3u);
    EXPECT_EQ(ras.draws[0].cellHeight, 64);
    EXPECT_EQ(ras.draws[0].x, -2);
    EXPECT_EQ(ras.draws[1].y, -2);
    EXPECT_EQ(ras.draws[0].level, 0x80);
    EXPECT_EQ(ras.draws[2].level, 255);
}

TEST_F(AntiFontTest, LastColumnsInsideCellAverageFewerSubColumnsAndColumnsBeyondAreEmpty) {
    // Ink everywhere except every fourth sub-column, across the whole surface.
    ras.ink = [](int c, int, int) { return c % 4 != 3; };
    ras.advanceEighths = 10;  // height 8 -> cell width 10, RW 16
    Font(8);
    ASSERT_EQ(font.CellWidth(), 10);
    auto m = Mask("\x82\xA0");
    const int rw = font.RowWidth();
    // Full columns: three white sub-columns and one left grey by the rim copy to the left.
    std::vector<int> expected = {223, 223, 223, 223, 223, 223, 223, 255,
                                 255, 255, 0,   0,   0,   0,   0,   0};
    for (int r = 1; r < 8; ++r)
        for (int c = 0; c < rw; ++c) EXPECT_EQ(int(m[r * rw + c]), expected[c]) << r << "," << c;
}

TEST_F(AntiFontTest, HeightAboveSixtyFourIsReportedAndLimited) {
    ras.advanceEighths = 65 * 8 / 64 + 1;  // a cell wider than the 256-pixel surface needs
    LogFont f = Font(64);
    EXPECT_TRUE(boxes.shown.empty());
    f = Font(65);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].substr(0, boxes.shown[0].find('|')), Sjis("CAntiFontクラス"));
    EXPECT_EQ(f.height, 64);
    EXPECT_EQ(font.CellHeight(), 64);
    EXPECT_EQ(font.CurrentFont().height, 256);
    EXPECT_GT(font.CellWidth(), 64);
    // The reduction covers every column of the wide cell (the sanitiser build checks the reads).
    auto m = Mask("\x82\xA0");
    EXPECT_EQ(m.size(), size_t(64 * font.RowWidth()));
    EXPECT_EQ(m[32 * font.RowWidth() + 32], 255);
}

TEST_F(AntiFontTest, CacheHitsMissesAfterFaceOrHeightChangeAndFindsOldGlyphsAgain) {
    Font(16, "Face");
    const uint8_t* first = font.GetGlyph(0x82A0, "\x82\xA0").bits;
    const size_t draws = ras.draws.size();
    EXPECT_EQ(font.GetGlyph(0x82A0, "\x82\xA0").bits, first);
    EXPECT_EQ(ras.draws.size(), draws);

    Font(20, "Face");
    font.GetGlyph(0x82A0, "\x82\xA0");
    Font(16, "other");
    font.GetGlyph(0x82A0, "\x82\xA0");
    EXPECT_EQ(font.CacheRecords(), 3u);
    const size_t afterMisses = ras.draws.size();
    EXPECT_EQ(afterMisses, draws + 6);

    Font(16, "FACE");  // names compare ignoring case
    EXPECT_EQ(font.GetGlyph(0x82A0, "\x82\xA0").bits, first);
    EXPECT_EQ(ras.draws.size(), afterMisses);
}

TEST_F(AntiFontTest, FaceNamesIgnoreTheCaseOfLettersButNotOfTrailBytes) {
    // The trail byte of "ア" is 'A', that of "ヂ" is 'a': two faces, not one spelt twice.
    Font(16, Sjis("アFace"));
    const uint8_t* first = font.GetGlyph(0x82A0, "\x82\xA0").bits;
    Font(16, Sjis("アFACE"));
    EXPECT_EQ(font.GetGlyph(0x82A0, "\x82\xA0").bits, first);
    EXPECT_EQ(font.CacheRecords(), 1u);
    Font(16, Sjis("ヂFace"));
    font.GetGlyph(0x82A0, "\x82\xA0");
    EXPECT_EQ(font.CacheRecords(), 2u);
}

TEST_F(AntiFontTest, CacheIsEmptiedOnAMissOnceItHoldsMoreThanOneMebibyte) {
    Font(64);
    const size_t glyphBytes = size_t(64) * font.RowWidth();
    const size_t fill = kGlyphCacheLimit / glyphBytes + 1;  // just over the limit
    char ch[2] = {'\x88', '\x9F'};
    for (size_t i = 0; i < fill; ++i) {
        ch[1] = char(0x40 + i % 0xBC);
        ch[0] = char(0x88 + i / 0xBC);
        font.GetGlyph(uint8_t(ch[0]) * 256u + uint8_t(ch[1]), {ch, 2});
    }
    EXPECT_EQ(font.CacheRecords(), fill);
    EXPECT_GT(font.CacheBytes(), kGlyphCacheLimit);
    font.GetGlyph(0x82A0, "\x82\xA0");  // a hit would keep everything; this is a miss
    EXPECT_EQ(font.CacheRecords(), 1u);
    EXPECT_EQ(font.CacheBytes(), glyphBytes);
}

TEST_F(AntiFontTest, BlendMovesEachChannelTowardTheColourByCoverageAndKeepsFourthByte) {
    Font(16);
    Picture pic;
    const uint32_t bg = 0xAB30FF10;  // X=AB, R=30, G=FF, B=10
    std::fill(pic.px.begin(), pic.px.end(), bg);
    const COLORREF colour = 0x00A0E2D0;  // R=D0, G=E2, B=A0
    font.DrawString(100, 100, "\x82\xA0", colour, pic.target());
    auto expect = [](int d, int s, int a) { return d + (((s - d) * a) >> 8); };
    // Full ink, and the rim at 64: channels move up and down with an arithmetic shift.
    for (auto [x, a] : {std::pair{108, 255}, std::pair{103, 64}}) {
        const uint32_t p = pic.at(x, 108);
        EXPECT_EQ(int(p & 0xFF), expect(0x10, 0xA0, a));
        EXPECT_EQ(int(p >> 8 & 0xFF), expect(0xFF, 0xE2, a));
        EXPECT_EQ(int(p >> 16 & 0xFF), expect(0x30, 0xD0, a));
        EXPECT_EQ(p >> 24, 0xABu);
    }
    EXPECT_EQ(pic.at(100, 100), bg);
}

TEST_F(AntiFontTest, DrawStringAdvancesByCellOrHalfCellAndDropsGlyphsAtEveryEdge) {
    Font(16);  // cell width 17, RW 24
    struct Case {
        int x, y;
        bool drawn;
    };
    // Right and bottom edges count from the mask row width and the cell height.
    for (Case c :
         {Case{10, 10, true}, Case{-1, 10, false}, Case{10, -1, false}, Case{800 - 24, 10, false},
          Case{800 - 25, 10, true}, Case{10, 600 - 16, false}, Case{10, 600 - 17, true}}) {
        Picture pic;
        font.DrawString(c.x, c.y, "\x82\xA0", 0xFFFFFF, pic.target());
        const bool any = std::any_of(pic.px.begin(), pic.px.end(), [](uint32_t p) { return p; });
        EXPECT_EQ(any, c.drawn) << c.x << "," << c.y;
    }

    // "AB" advances 2 x (17 / 2 + 1) and a two-byte character the whole cell, also past glyphs
    // that were dropped.
    Picture run, parts;
    font.DrawString(-9, 10,
                    "AB\x82\xA0"
                    "C",
                    0xFFFFFF, run.target());
    font.DrawString(0, 10, "B", 0xFFFFFF, parts.target());
    font.DrawString(9, 10, "\x82\xA0", 0xFFFFFF, parts.target());
    font.DrawString(26, 10, "C", 0xFFFFFF, parts.target());
    EXPECT_EQ(run.px, parts.px);
}

TEST_F(AntiFontTest, HeartTagsDrawOneOrTwoHeartsAndBackslashTagsAreSingleBytes) {
    Font(32);
    auto one = Mask("@0");
    auto two = Mask("@1");
    EXPECT_EQ(Mask("@7"), one);
    EXPECT_NE(one, two);
    const int rw = font.RowWidth();
    // One large heart has ink in the middle of the cell; the two small ones sit at the upper left
    // and lower right, with little ink where the large heart is fullest.
    auto at = [&](const std::vector<uint8_t>& m, int r, int c) { return int(m[r * rw + c]); };
    EXPECT_GE(at(one, 16, 16), 250);
    EXPECT_GT(at(two, 8, 9), 200);
    EXPECT_GT(at(two, 22, 22), 200);
    EXPECT_LT(at(two, 8, 22), 50);
    EXPECT_TRUE(ras.draws.empty());  // the hearts do not go through the font

    Picture pic;
    font.DrawString(10, 10, "\\1", 0xFFFFFF, pic.target());
    ASSERT_EQ(ras.draws.size(), 6u);
    EXPECT_EQ(ras.draws[0].text, "\\");
    EXPECT_EQ(ras.draws[3].text, "1");
}

TEST_F(AntiFontTest, PlainTextWritesTheTextColourWithoutGreyAndClipsAtTheEdges) {
    ScreenFont screen;
    CreateScreenFont(screen, font, "face", 16);
    SetScreenTextColour(screen, 0x0000FF);  // red
    EXPECT_EQ(screen.font.weight, 700);
    EXPECT_EQ(font.CellHeight(), 16);
    Picture pic;
    font.DrawPlain(screen, pic.target(), "\x82\xA0", 792, 592);
    std::set<uint32_t> colours(pic.px.begin(), pic.px.end());
    EXPECT_EQ(colours, (std::set<uint32_t>{0, 0xFF0000}));
    EXPECT_EQ(pic.at(799, 599), 0xFF0000u);
}

}  // namespace
}  // namespace qor
