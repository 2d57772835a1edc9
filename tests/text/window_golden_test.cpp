// A message window with a name label and three rows of Japanese text, run by the headless player
// and compared with tests/golden/text-message-window.png; its glyph edges must be anti-aliased.
#include <fstream>
#include <set>

#include "golden_image.h"
#include "graphics/picture_writer.h"
#include "platform/png_io.h"
#include "platform/text_codec.h"
#include "test_support.h"

namespace qor {
namespace {

// A translucent panel with an opaque border.
RgbaImage Panel(int w, int h) {
    RgbaImage img{w, h, std::vector<uint32_t>(size_t(w) * h)};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool border = x < 3 || y < 3 || x >= w - 3 || y >= h - 3;
            img.pixels[size_t(y) * w + x] =
                border ? 0xFFE6DCB4u : (170u << 24 | 20u << 16 | 30u << 8 | uint32_t(60 + y / 3));
        }
    return img;
}

TEST(MessageWindowGolden, NameLabelAndThreeRowsOfTextRenderAntiAliased) {
    qortest::TempDir dir;
    const EncodeResult panel = EncodePicture(32, Panel(760, 180));
    ASSERT_TRUE(panel.ok()) << panel.error;
    qortest::WriteFile(dir / "grp/panel.abm", std::string(panel.file.begin(), panel.file.end()));
    qortest::AddWindowSkin(dir.str());
    qortest::WriteFile(dir / "txt/START.TXT", Sjis(R"(::START
mode(1)
fnt(24,0xFFFFFF,2,0x402010)
wnd(1)
wnd(0,SIZE,760,180)
wnd(0,POS,20,400)
wnd(0,TXT,36,24,8,1,5,26)
wnd(0,FRM,"panel",0,0)
wndon(0)
[小春]「おかえりなさい、湊くん。ずっと待ってたんだよ。今年の冬は、きっと特別な冬になるから。雪が降ったら、一緒に丘の上の神社まで行こうね。」
::END
)"));
    const std::string shot = dir / "shot.png", trace = dir / "trace.txt";
    ASSERT_EQ(qortest::RunCommand(qortest::QorBinary() + " --headless --until 2000 --shot 1500:" +
                                  shot + " --trace " + trace + " " + dir.str()),
              0);
    // No message box on the way.
    for (const std::string& line : qortest::ReadLines(trace))
        EXPECT_EQ(line.find(" box "), std::string::npos) << line;

    const auto png = platform::ReadPng(shot);
    ASSERT_TRUE(png);
    // Anti-aliased: the text area holds many levels between the panel and white.
    std::set<uint32_t> levels;
    for (int y = 430; y < 560; ++y)
        for (int x = 60; x < 740; ++x) levels.insert(png->pixels[size_t(y) * 800 + x] & 0xFFFFFF);
    EXPECT_GT(levels.size(), 100u);
    EXPECT_TRUE(qortest::MatchesGolden("text-message-window", png->pixels.data(), 800, 600, 800));
}

// A window that the text brings on (no "wndon") keeps the base screen free of it, so the click
// icon, restored from the base screen with the frame drawn again under it, blends the frame once.
TEST(MessageWindowGolden, TheClickIconStandsOnTheFrameBlendedOnce) {
    qortest::TempDir dir;
    auto put = [&](const char* name, const RgbaImage& image) {
        const EncodeResult e = EncodePicture(32, image);
        ASSERT_TRUE(e.ok()) << e.error;
        qortest::WriteFile(dir / ("grp/" + std::string(name)),
                           std::string(e.file.begin(), e.file.end()));
    };
    put("plain.abm", RgbaImage{760, 180, std::vector<uint32_t>(760 * 180, 0x80203040u)});
    // Four 16x16 frames, clear but for a dot in the middle.
    RgbaImage icon{16, 64, std::vector<uint32_t>(16 * 64, 0)};
    for (int y = 0; y < 64; ++y)
        for (int x = 6; x < 10; ++x)
            if (y % 16 >= 6 && y % 16 < 10) icon.pixels[size_t(y) * 16 + x] = 0xFFFFFFFFu;
    put("dot.abm", icon);
    qortest::AddWindowSkin(dir.str());
    qortest::WriteFile(dir / "txt/START.TXT", Sjis(R"(::START
mode(1)
fnt(24,0xFFFFFF,0,0)
wnd(1)
wnd(0,SIZE,760,180)
wnd(0,POS,20,400)
wnd(0,TXT,36,24,8,1,5,26)
wnd(0,FRM,"plain",0,0)
wnd(0,7,"dot",600,140)
あいう
wait(100000)
::END
)"));
    const std::string shot = dir / "shot.png";
    ASSERT_EQ(qortest::RunCommand(qortest::QorBinary() +
                                  " --headless --until 1500 --shot 1400:" + shot + " " + dir.str()),
              0);
    const auto png = platform::ReadPng(shot);
    ASSERT_TRUE(png);
    auto at = [&](int x, int y) { return png->pixels[size_t(y) * 800 + x] & 0xFFFFFF; };
    // The icon lies at (620, 540): its dot shows, its clear corner is the frame as beside it.
    EXPECT_GT(at(628, 548) & 0xFF, 0xF0u);
    EXPECT_EQ(at(621, 541), at(700, 541));
}

}  // namespace
}  // namespace qor
