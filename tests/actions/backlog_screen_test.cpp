// The backlog screen in the headless player: the page replaces the message window and the page
// shown before it, over the scene darkened by the backlog box that the backlog buttons stand on.
#include <gtest/gtest.h>

#include <fstream>

#include "graphics/picture_writer.h"
#include "platform/png_io.h"
#include "scene/drawing.h"
#include "test_support.h"

namespace backlog_screen_test {

namespace fs = std::filesystem;

void WritePicture(const std::string& game, const std::string& name, const qor::RgbaImage& image,
                  int bits) {
    const qor::EncodeResult r = qor::EncodePicture(bits, image);
    ASSERT_TRUE(r.ok()) << name << ": " << r.error;
    fs::create_directories(game + "/grp");
    std::ofstream(game + "/grp/" + name + ".abm", std::ios::binary)
        .write(reinterpret_cast<const char*>(r.file.data()),
               static_cast<std::streamsize>(r.file.size()));
}

// A plain background, so that the box's darkening is known everywhere, and an opaque window frame.
constexpr int kBgRed = 200, kBgGreen = 160, kBgBlue = 120;

constexpr const char* kScript =
    "::START\n"
    "mode(1)\n"
    "spr(2)\n"
    "bgon(\"bg\",0,0)\n"
    "ud(0)\n"
    "wnd(1)\n"
    "wnd(0,SIZE,780,170)\n"
    "wnd(0,POS,10,420)\n"
    "wnd(0,TXT,40,26,8,1,4,30)\n"
    "wnd(0,FRM,\"frame\",0,0)\n"
    "wbl(1,800,600)\n"
    "wbl(2,0,0)\n"
    "wbl(4,60,50,10,1,28)\n"
    "wbl(5,0,0,800,600,0x101830,50)\n"
    "wbl(9,\"blbtn\",0,100,500)\n"
    "一ページ目。\n"
    "\n"
    "二ページ目の、もっと長い一行の文です。\n"
    "\n"
    "wait(60000)\n"
    "::END\n";

TEST(BacklogScreen, APageReplacesTheWindowAndThePageBefore) {
    qortest::TempDir dir;
    const std::string game = dir / "game";
    WritePicture(
        game, "bg",
        qortest::Draw(800, 600,
                      [](int, int) { return qortest::Argb(255, kBgRed, kBgGreen, kBgBlue); }),
        24);
    // A backlog button whose left columns are clear: there the box shows through.
    WritePicture(
        game, "blbtn",
        qortest::Draw(80, 90,
                      [](int x, int) { return qortest::Argb(x < 4 ? 0 : 255, 240, 240, 240); }),
        32);
    WritePicture(game, "frame",
                 qortest::Draw(780, 170, [](int, int) { return qortest::Argb(255, 30, 40, 90); }),
                 32);
    qortest::WriteFile(dir / "START.src", kScript);
    fs::create_directories(game + "/txt");
    ASSERT_EQ(qortest::RunCommand(qortest::QortoolBinary() + " script build " +
                                  (dir / "START.src") + " " + game + "/txt/START.TXT"),
              0);
    // The first page is clicked away; on the second, the backlog opens at it and pages back.
    qortest::WriteFile(dir / "input.txt", "3000 click 400 300\n6000 wheel 1\n7000 wheel 1\n");
    const std::string shot = dir / "shot.png";
    ASSERT_EQ(qortest::RunCommand(qortest::QorBinary() + " --headless --until 8100 --input " +
                                  (dir / "input.txt") + " --shot 8000:" + shot + " " + game),
              0);
    const auto png = qor::platform::ReadPng(shot);
    ASSERT_TRUE(png) << "no shot";

    // c - (255 - box colour) x 50 / 100 per channel.
    const uint32_t darkened = static_cast<uint32_t>(kBgRed - 239 * 50 / 100) << 16 |
                              static_cast<uint32_t>(kBgGreen - 231 * 50 / 100) << 8 |
                              static_cast<uint32_t>(kBgBlue - 207 * 50 / 100);
    auto at = [&](int x, int y) {
        return png->pixels[static_cast<size_t>(y) * png->width + x] & 0xFFFFFF;
    };
    EXPECT_EQ(at(400, 300), darkened) << "the scene under the box";
    EXPECT_EQ(at(20, 580), darkened) << "no message window";
    EXPECT_EQ(at(101, 510), darkened) << "the box under a backlog button's clear part";
    EXPECT_GT(at(140, 510) & 0xFF, 0xE0u) << "the button itself";
    // Where only the longer second page had text, the first page shows none.
    int ink = 0, inkAfterFirstPage = 0;
    for (int y = 45; y < 85; ++y)
        for (int x = 60; x < 700; ++x)
            if (at(x, y) != darkened) ++(x < 200 ? ink : inkAfterFirstPage);
    EXPECT_GT(ink, 50) << "the first page's text";
    EXPECT_EQ(inkAfterFirstPage, 0) << "the second page's text is gone";
}

}  // namespace backlog_screen_test
