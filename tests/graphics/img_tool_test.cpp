// qortool img: PNG to picture file and back, for each kind within what it can hold, packed or not;
// the packing the player expects of a name.
#include <gtest/gtest.h>

#include "graphics/picture.h"
#include "graphics/picture_loader.h"
#include "platform/files.h"
#include "platform/png_io.h"
#include "support.h"
#include "test_support.h"

namespace qor {
namespace {

using qortest::QortoolBinary;
using qortest::RunCommand;

// Pixels are 0xAARRGGBB, top row first. With alphaRamp the alpha climbs from 0 in the first column
// to 255 in the last, so w must be at least 2 or the division by w - 1 breaks; at w = 16 it rises
// by exactly 17 per column.
std::vector<uint32_t> Image(int w, int h, bool alphaRamp, bool fewColours) {
    std::vector<uint32_t> px;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t a = alphaRamp ? x * 255 / (w - 1) : 255;
            // The few-colours pattern changes once per 8 columns, giving 8 colours at w = 64,
            // which a 256-entry palette holds. The other pattern gives each of the 512 pixels of a
            // 64 x 8 image its own colour, and its channels still fit a byte: 63 * 4 = 252 and 7 *
            // 30 = 210.
            uint32_t c = fewColours ? ((x / 8) * 0x203040u)
                                    : (x * 4u) << 16 | (y * 30u) << 8 | (255u - x * 4);
            // A fully transparent pixel becomes plain 0 because the run-length kinds store no
            // colour for it; any other value would not compare equal after a round trip.
            px.push_back(a == 0 ? 0 : (a << 24) | (c & 0xFFFFFF));
        }
    return px;
}

TEST(ImgTool, RoundTripsEachKind) {
    qortest::TempDir dir;
    // Alpha goes only to kinds 32 and -8, and the palette kinds 8 and -8 get the few-colours
    // pattern, so each case must come back exactly.
    const struct Case {
        const char* args;
        bool alpha, few;
    } cases[] = {
        {"--kind 32", true, false},  {"--kind 32 --pack", true, false},
        {"--kind 24", false, false}, {"--kind 8", false, true},
        {"--kind -8", true, true},   {"--kind -8 --pack", true, true},
    };
    for (const Case& c : cases) {
        const std::vector<uint32_t> px = Image(64, 8, c.alpha, c.few);
        ASSERT_TRUE(platform::WritePng(dir / "a.png", px.data(), 64, 8, 64, true));
        const std::string tool = QortoolBinary() + " img ";
        ASSERT_EQ(
            RunCommand(tool + "encode " + c.args + " " + (dir / "a.png") + " " + (dir / "a.abm")),
            0)
            << c.args;
        // The decode command is the same for packed and plain files, so the tool has to tell them
        // apart by itself.
        ASSERT_EQ(RunCommand(tool + "decode " + (dir / "a.abm") + " " + (dir / "b.png")), 0)
            << c.args;
        const auto back = platform::ReadPng(dir / "b.png");
        ASSERT_TRUE(back);
        EXPECT_EQ(back->pixels, px) << c.args;
    }
}

TEST(ImgTool, AnimationsMasksAndRefusals) {
    qortest::TempDir dir;
    // The opaque image comes first because kind 1 stores its first frame plain, without alpha; the
    // ramp is allowed from the second frame on.
    const std::vector<uint32_t> f0 = Image(16, 4, false, false), f1 = Image(16, 4, true, false);
    ASSERT_TRUE(platform::WritePng(dir / "f0.png", f0.data(), 16, 4, 16, true));
    ASSERT_TRUE(platform::WritePng(dir / "f1.png", f1.data(), 16, 4, 16, true));
    const std::string tool = QortoolBinary() + " img ";
    ASSERT_EQ(RunCommand(tool + "encode --kind 1 --seq 0,1 --seq once:1 " + (dir / "f0.png") + " " +
                         (dir / "f1.png") + " " + (dir / "anim.abm")),
              0);
    const auto file = platform::ReadWholeFile(dir / "anim.abm", 1 << 20);
    ASSERT_TRUE(file);
    Picture p;
    ASSERT_EQ(DecodePicture(*file, p), DecodeStatus::Ok);
    EXPECT_EQ(p.kind, 1);
    EXPECT_EQ(p.frameCount, 2);
    // Sequence 1 comes from "once:1", so its step 0 shows frame 1.
    EXPECT_EQ(p.StepFrame(1, 0), 1);
    ASSERT_EQ(RunCommand(tool + "decode " + (dir / "anim.abm") + " " + (dir / "strip.png")), 0);
    const auto strip = platform::ReadPng(dir / "strip.png");
    ASSERT_TRUE(strip);
    // Two frames of 4 rows are stacked into one strip, so frame 1 begins at pixel 16 * 4 = 64.
    EXPECT_EQ(strip->height, 8);
    EXPECT_TRUE(std::equal(f1.begin(), f1.end(), strip->pixels.begin() + 64));
    // Cells and masks.
    ASSERT_EQ(
        RunCommand(tool + "encode --kind 2 --size 16x4 --seq 0 --seq 1 0,0,0:" + (dir / "f0.png") +
                   " 2,1,1:" + (dir / "f1.png") + " " + (dir / "cells.abm")),
        0);
    std::vector<uint32_t> grey(8 * 2);
    // Sixteen greys, 0 to 240 in steps of 16, with equal red, green and blue as a mask needs.
    for (size_t i = 0; i < grey.size(); ++i) grey[i] = 0xFF000000u | (i * 16) * 0x010101u;
    ASSERT_TRUE(platform::WritePng(dir / "g.png", grey.data(), 8, 2, 8, true));
    ASSERT_EQ(RunCommand(tool + "encode --mask " + (dir / "g.png") + " " + (dir / "w.msk")), 0);
    const auto mask = platform::ReadWholeFile(dir / "w.msk", 1 << 20);
    Picture m;
    ASSERT_EQ(DecodePicture(*mask, m, {.mask = true}), DecodeStatus::Ok);
    // A decoded mask is 800 x 600, so its last pixel shows the last of the 8 x 2 greys.
    EXPECT_EQ(m.IndexPlane()[599 * 800 + 799], 15 * 16);
    // What a kind cannot hold, and damaged input, fail with a message and write nothing.
    EXPECT_EQ(RunCommand(tool + "encode --kind 24 " + (dir / "f1.png") + " " + (dir / "no.abm") +
                         " 2>/dev/null"),
              1);
    EXPECT_FALSE(platform::FileExists(dir / "no.abm"));
    EXPECT_EQ(
        RunCommand(tool + "decode " + (dir / "f0.png") + " " + (dir / "no.png") + " 2>/dev/null"),
        1);
    EXPECT_EQ(RunCommand(tool + "encode --kind 7 " + (dir / "f0.png") + " " + (dir / "no.abm") +
                         " 2>/dev/null"),
              1);
    // Too few paths exits with 2, apart from the 1 of refused content.
    EXPECT_EQ(RunCommand(tool + "encode " + (dir / "f0.png") + " 2>/dev/null"), 2);
}

// The player reads every ".dat" picture as packed: a plain one is refused, in any letter case,
// and a packed one is what the player's loader decodes.
TEST(ImgTool, DatPicturesArePacked) {
    qortest::TempDir dir;
    const std::vector<uint32_t> px = Image(16, 4, false, false);
    ASSERT_TRUE(platform::WritePng(dir / "a.png", px.data(), 16, 4, 16, true));
    const std::string encode = QortoolBinary() + " img encode --kind 24 ";
    for (const char* name : {"a.dat", "A.DAT", "a.Dat"}) {
        EXPECT_EQ(
            RunCommand(encode + (dir / "a.png") + " " + (dir / name) + " 2>" + (dir / "err.txt")),
            1)
            << name;
        EXPECT_FALSE(platform::FileExists(dir / name)) << name;
        // The shell empties err.txt on each run, so the hint found belongs to this spelling of the
        // name.
        EXPECT_NE(qortest::ReadFile(dir / "err.txt").find("--pack"), std::string::npos) << name;
    }
    ASSERT_TRUE(platform::MakeDirectories(dir / "game/grp"));
    ASSERT_EQ(RunCommand(encode + "--pack " + (dir / "a.png") + " " + (dir / "game/grp/a.dat")), 0);
    test::TestPlatform platform;
    ResourceState resources;
    PictureLoader loader(platform, resources, dir / "game");
    Picture pic;
    // No archive is passed and the name has no period, so the loader has to reach the loose
    // grp/a.dat through its own extension search.
    ASSERT_EQ(loader.LoadPicture(pic, "a", nullptr, 0, 0, 0), 1);
    EXPECT_EQ(ToImage(pic).pixels, px);
}

}  // namespace
}  // namespace qor
