// The renderer on the installed IPA fonts: face names, cell metrics, and where the ink lands.
#include <gtest/gtest.h>

#include "platform/text_codec.h"
#include "text/anti_font.h"
#include "text/box_rasteriser.h"
#include "text/message_text.h"

namespace qor {
namespace {

struct IpaFontTest : ::testing::Test {
    std::unique_ptr<platform::IGlyphRasteriser> ras = platform::CreateFontRasteriser();
    testing::RecordingBoxes boxes;
    CAntiFont font{*ras, boxes};
    void SetUp() override { font.Init(); }
};

TEST_F(IpaFontTest, GameFaceNamesMapToTheMatchingIpaFacesAndOthersToAJapaneseFace) {
    struct Case {
        const char* name;
        const char* family;
    };
    for (Case c : {Case{"ＭＳ ゴシック", "IPAGothic"}, Case{"ＭＳ Ｐゴシック", "IPAPGothic"},
                   Case{"ＭＳ 明朝", "IPAMincho"}, Case{"ＭＳ Ｐ明朝", "IPAPMincho"}}) {
        auto face = ras->ResolveFace(Sjis(c.name), 400);
        EXPECT_EQ(ras->FamilyName(face), c.family) << c.name;
    }
    EXPECT_EQ(TextState{}.faceName, Sjis("ＭＳ ゴシック"));  // the player's default face
    // Bold is synthesised: the IPA faces have none.
    EXPECT_EQ(ras->FamilyName(ras->ResolveFace(Sjis("ＭＳ ゴシック"), 700)),
              "IPAGothic (synthetic bold)");
    // A face without kana is never chosen.
    for (const char* other : {"DejaVu Sans", "NoSuchFace", ""}) {
        auto face = ras->ResolveFace(other, 400);
        ASSERT_GE(face, 0) << other;
        EXPECT_TRUE(ras->Measure(face, Sjis("あ"), 24).has_value()) << other;
    }
}

TEST_F(IpaFontTest, CellIsAtLeastOneWiderThanTallAndInkLandsInsideItWithGreyEdges) {
    ScreenFont screen;
    CreateScreenFont(screen, font, Sjis("ＭＳ ゴシック"), 24);
    EXPECT_EQ(font.CellHeight(), 24);
    EXPECT_GE(font.CellWidth(), 25);
    EXPECT_LE(font.CellWidth(), 30);

    std::vector<uint32_t> px(800 * 600, 0);
    CBuffer t = CBuffer::View(reinterpret_cast<uint8_t*>(px.data()), 800, 600, 3200, nullptr);
    const std::string text = Sjis("あ漢") + "A";
    font.DrawString(100, 200, text, 0xFFFFFF, t);
    int minX = 800, maxX = 0, minY = 600, maxY = 0, grey = 0, full = 0;
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x) {
            const int v = px[y * 800 + x] & 0xFF;
            if (!v) continue;
            minX = std::min(minX, x), maxX = std::max(maxX, x);
            minY = std::min(minY, y), maxY = std::max(maxY, y);
            (v >= 250 ? full : grey)++;
        }
    // Three characters: two cells and a half cell, inside the rows of one cell.
    EXPECT_GE(minX, 100);
    EXPECT_LT(maxX, 100 + 2 * font.CellWidth() + font.CellWidth() / 2 + 1);
    EXPECT_GT(maxX, 100 + 2 * font.CellWidth());
    EXPECT_GE(minY, 200);
    EXPECT_LT(maxY, 200 + 24);
    EXPECT_GT(full, 50);
    EXPECT_GT(grey, full / 2);  // anti-aliased: edges are partial coverage

    // Each glyph's ink starts near its own cell: the kanji in the second one.
    int firstInSecond = 800;
    for (int y = 200; y < 224; ++y)
        for (int x = 100 + font.CellWidth(); x < 100 + 2 * font.CellWidth(); ++x)
            if (px[y * 800 + x] & 0xFF) firstInSecond = std::min(firstInSecond, x);
    EXPECT_LT(firstInSecond, 100 + font.CellWidth() + 6);
}

TEST_F(IpaFontTest, BoldCarriesMoreInkThanRegular) {
    // Separate renderers: the cache tells glyphs apart by face and height only.
    auto ink = [&](int weight) {
        CAntiFont font{*ras, boxes};
        font.Init();
        LogFont f;
        f.height = 32;
        f.weight = weight;
        f.faceName = Sjis("ＭＳ 明朝");
        font.SetFont(f);
        GlyphMask g = font.GetGlyph(0x8ABF, Sjis("漢"));
        long sum = 0;
        for (size_t i = 0; i < g.size; ++i) sum += g.bits[i];
        return sum;
    };
    const long regular = ink(400), bold = ink(700);
    EXPECT_GT(regular, 0);
    EXPECT_GT(bold, regular + regular / 10);
}

}  // namespace
}  // namespace qor
