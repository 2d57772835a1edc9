// Effect families through the whole player: scripts run by the headless runner, the front screen
// shot at set virtual times and compared with tests/golden/run-*.png.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "golden_image.h"
#include "graphics/picture_writer.h"
#include "platform/png_io.h"
#include "test_support.h"

namespace qor {
namespace {

namespace fs = std::filesystem;

// Builds a small game on disk from generated pictures, runs the headless player on one short
// script per case and compares a front screen shot with a golden image. The pixel functions feed
// Image, SetUp encodes the results into the game's grp directory, and Shot writes the script,
// starts the player, reads its PNG back and matches it. The cases of a test share one game
// directory, so each run replaces START.TXT but keeps the pictures.
RgbaImage Image(int w, int h, uint32_t (*f)(int, int)) {
    RgbaImage im;
    im.width = w;
    im.height = h;
    im.pixels.resize(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) im.pixels[y * w + x] = f(x, y);
    return im;
}

uint32_t Dusk(int x, int y) {
    const int dx = x - 260, dy = y - 230;
    if (dx * dx + dy * dy < 110 * 110) return 0xFFF0E6B4u;
    // Dividing by 799 and 599, the last column and row, makes each channel end exactly on its
    // limit: red 30 to 90, green 40 to 130, blue 120 to 230. The channels are shifted in without a
    // mask, so they must stay below 256.
    return 0xFF000000u | ((30 + x * 60 / 799) << 16) | ((40 + y * 90 / 599) << 8) |
           (120 + y * 110 / 599);
}
uint32_t Field(int x, int y) {
    if (x % 50 < 3 || y % 50 < 3) return 0xFF302818u;
    return 0xFF000000u | ((230 - y * 80 / 599) << 16) | ((90 + x * 120 / 799) << 8) |
           (40 + (x + y) % 50);
}
uint32_t Figure(int x, int y) {
    const int dx = x - 60, dy = y - 90;
    // An ellipse reaching 54 pixels sideways and 77 up and down, so it fits the 120 x 180 picture;
    // everything outside has alpha 0.
    return dx * dx / 3 + dy * dy / 6 < 55 * 55 / 3 ? 0xFFE04070u : 0u;
}
uint32_t Diagonal(int x, int y) {
    // x + y is at most 799 + 599 = 1398, so the ramp runs from 0 to exactly 255.
    const uint32_t v = static_cast<uint32_t>((x + y) * 255 / 1398);
    return 0xFF000000u | (v << 16) | (v << 8) | v;
}
uint32_t Haze(int x, int y) {
    // The periods of 250 and 350 go 4 and 2 times into the 1000 x 700 picture, so its opposite
    // edges join without a seam when it is tiled. Alpha reaches at most 160.
    const double v = 0.5 + 0.5 * std::sin(2 * M_PI * x / 250 + 2 * std::sin(2 * M_PI * y / 350));
    return (static_cast<uint32_t>(v * v * 160) << 24) | 0xE8F0FFu;
}

class EffectRun : public ::testing::Test {
  protected:
    void SetUp() override {
        game = dir.str() + "/game";
        fs::create_directories(game + "/grp");
        fs::create_directories(game + "/txt");
        Write("grp/dusk.abm", EncodePicture(24, Image(800, 600, Dusk)).file);
        Write("grp/field.abm", EncodePicture(24, Image(800, 600, Field)).file);
        Write("grp/figure.abm", EncodePicture(32, Image(120, 180, Figure)).file);
        Write("grp/diag.msk", EncodeMask(Image(800, 600, Diagonal)).file);
        Write("grp/haze.abm", EncodePicture(32, Image(1000, 700, Haze)).file);
    }
    void Write(const std::string& name, const std::vector<uint8_t>& bytes) {
        // A fatal failure here leaves only Write, but googletest then skips the test body, so no
        // case runs with a picture missing.
        ASSERT_FALSE(bytes.empty()) << name;
        qortest::WriteFile(game + "/" + name, std::string(bytes.begin(), bytes.end()));
    }
    // Runs `body` after a scene of dusk with a figure on it and shoots the front screen at `ms`.
    ::testing::AssertionResult Shot(const std::string& name, const std::string& body, int ms) {
        // The long wait keeps the script from reaching its end before the shot, which is at 6000
        // ms at the latest.
        const std::string script =
            "::START\nspr(4)\nbgon(\"dusk\",0,0)\nchon(1,\"figure\",600,300,0,0)\nud(0)\n" + body +
            "\nwait(20000)\n::END\n";
        qortest::WriteFile(game + "/txt/START.TXT", script);
        const std::string png = dir.str() + "/" + name + ".png";
        // The run goes on for 100 ms after the shot: a shot at 1500 gives --until 1600.
        const std::string cmd = qortest::QorBinary() + " --headless --until " +
                                std::to_string(ms + 100) + " --shot " + std::to_string(ms) + ":" +
                                png + " " + game + " >/dev/null 2>&1";
        if (qortest::RunCommand(cmd) != 0)
            return ::testing::AssertionFailure() << "run failed: " << cmd;
        const auto shot = platform::ReadPng(png);
        if (!shot) return ::testing::AssertionFailure() << "no shot " << png;
        return qortest::MatchesGolden("run-" + name, shot->pixels.data(), shot->width, shot->height,
                                      shot->width);
    }

    qortest::TempDir dir;
    std::string game;
};

TEST_F(EffectRun, Families) {
    const struct {
        const char* name;
        const char* body;
        int ms;
    } cases[] = {
        {"cut", "bgon(\"field\",0,0)\nud(0)", 1500},
        {"crossfade", "bgon(\"field\",0,0)\nud(OL_RGB,2000)", 1500},
        {"mask", "bgon(\"field\",0,0)\nud(OL_MASK,\"diag\",2000)", 1500},
        {"blinds", "bgon(\"field\",0,0)\nud(OL_BT,60)", 1500},
        {"wipe", "bgon(\"field\",0,0)\nud(OL_WL,30)", 1500},
        {"fade", "bout(3000)", 1500},
        {"mono", "mono(1)\nbgon(\"field\",0,0)\nchon(1,\"figure\",600,300,0,0)\nud(0)", 1500},
        {"raster", "raster(1)", 1500},
        {"ef", "ef(1,EF_R2L,600,300,400,3000)", 1500},
        {"own", "bgon(\"field\",0,0)\nud(29,2000)", 1500},
        {"weather", "fall(3)", 6000},
        {"filter", "filter(1,\"haze\",3,1)", 1500},
    };
    // EXPECT rather than ASSERT, so one differing picture does not hide the results of the
    // remaining cases.
    for (const auto& c : cases) EXPECT_TRUE(Shot(c.name, c.body, c.ms)) << c.name;
}

}  // namespace
}  // namespace qor
