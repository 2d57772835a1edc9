// Golden frames of every effect family at set virtual times, and the contact sheet of all "ud"
// kinds half-way through (docs/ud-contact-sheet.png, rewritten with QOR_UPDATE_GOLDEN=1).
#include <gtest/gtest.h>

#include <cmath>

#include "effects/raster_wave.h"
#include "effects/rig.h"
#include "effects/transition_timing.h"
#include "golden_image.h"

namespace qor::test {
namespace {

// A mask that opens from the top-left corner, with a soft ripple.
void DiagonalMask(std::vector<uint8_t>& mask) {
    // Writes by index, so the plane must already hold 800 * 600 bytes.
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x) {
            // 1398 is 799 + 599, so the slope runs from 0 at the top-left corner to 255 at the
            // bottom-right. The ripple adds up to 12 either way, and the clamp keeps the result
            // from wrapping in the byte.
            const double v = (x + y) * 255.0 / 1398 + 12 * std::sin(x / 23.0) * std::cos(y / 31.0);
            mask[y * 800 + x] = static_cast<uint8_t>(std::clamp(v, 0.0, 255.0));
        }
}

// A 1000x700 translucent haze that tiles without seams: soft bands with transparent gaps.
CBuffer HazePicture() {
    // Both periods divide the size, 250 into 1000 and 350 into 700, so opposite edges meet without
    // a seam.
    return MakeImage(1000, 700, nullptr, [](int x, int y) {
        const double v =
            0.5 + 0.5 * std::sin(2 * M_PI * x / 250 + 2 * std::sin(2 * M_PI * y / 350));
        // Squaring widens the thin parts: v = 0.5 gives alpha 40, not 80, and the peak is 160.
        const uint32_t a = static_cast<uint32_t>(v * v * 160);
        return (a << 24) | 0xE8F0FFu;
    });
}

::testing::AssertionResult FrontMatches(EffectsRig& rig, const std::string& name) {
    // The pitch is in bytes and the comparison wants pixels per row, hence the division by 4.
    return qortest::MatchesGolden("effects-" + name,
                                  reinterpret_cast<const uint32_t*>(rig.screens.front.Bits()), 800,
                                  600, rig.screens.front.Pitch() / 4);
}

// Runs `updates` updates of 33 ms.
void RunUpdates(EffectsRig& rig, int updates) {
    // Stops early once the effect has ended, so a count that is too high gives the finished
    // picture.
    for (int i = 0; i < updates && rig.Running(); ++i) rig.Update();
}

TEST(Golden, TransitionFamilies) {
    // p1 goes before the mask name and p2 after it. The crossfade takes its time from p1, so 8
    // updates are 264 of 500 ms; the mask takes it from p2, so 12 are 396 of 1000 ms. The cut gets
    // no updates: its frame is what Ud alone leaves.
    struct Case {
        const char* name;
        int kind, p1, p2, updates;
    } cases[] = {
        {"cut", 0, 0, 0, 0},
        {"crossfade", 1, 500, 0, 8},
        {"mask", 2, 0, 1000, 12},
        {"blinds-left", 10, 0, 0, 6},
        {"blinds-bottom", 13, 24, 0, 9},
        {"wipe-top", 17, 0, 0, 30},
        {"wipe-right", 16, 0, 0, 40},
        {"zoom-in-held", 19, 1000, 0, 15},
        {"dither", 24, 1000, 0, 15},
        {"iris", 29, 1000, 0, 15},
        {"mosaic", 31, 1000, 0, 5},
    };
    for (const Case& c : cases) {
        // A new rig for each case, so every one starts from the old picture and the same clock.
        EffectsRig rig;
        // The rig has no mask loader, so "diag" is never found by name; the plane is filled
        // directly instead.
        DiagonalMask(rig.effects->mask);
        rig.effects->Ud(c.kind, c.p1, "diag", c.p2);
        RunUpdates(rig, c.updates);
        EXPECT_TRUE(FrontMatches(rig, c.name));
    }
}

TEST(Golden, Fades) {
    const std::pair<const char*, int> cases[] = {{"bout", kOpFadeOutBlack},
                                                 {"bin", kOpFadeInBlack},
                                                 {"wout", kOpFadeOutWhite},
                                                 {"win", kOpFadeInWhite}};
    for (auto [name, code] : cases) {
        EffectsRig rig;
        rig.effects->Fade(code, 800);
        // 297 of the 800 ms, so the frame is caught part of the way through the fade.
        RunUpdates(rig, 9);
        EXPECT_TRUE(FrontMatches(rig, name));
    }
}

TEST(Golden, RasterForms) {
    for (int form : {1, 2}) {
        EffectsRig rig;
        // The wave reads the overlay and draws to the front screen, which still holds the old
        // picture; anything the wave fails to cover would show.
        rig.Paint(rig.screens.overlay, NewPixel);
        RasterWave wave;
        wave.Command(form);
        // The wave needs time to build up before its shape is worth comparing; no clock is
        // involved, only the number of draws.
        for (int i = 0; i < 40; ++i) wave.Draw(rig.screens.overlay, rig.screens.front, true);
        EXPECT_TRUE(FrontMatches(rig, form == 1 ? "raster-horizontal" : "raster-vertical"));
    }
}

TEST(Golden, WeatherAndFilter) {
    for (int n : {1, 2, 3}) {
        EffectsRig rig;
        // The particles must exist before Fall, so a failure here ends the test.
        ASSERT_EQ(rig.particles.CreateWeather(), -1);
        rig.particles.Fall(n);
        // Stepping draws onto a scratch screen until the particles fill the screen (rain falls
        // faster), then one onto the picture.
        for (int i = 0; i < (n == 2 ? 40 : 220); ++i) rig.particles.Draw(rig.screens.base, true);
        rig.Paint(rig.screens.front, OldPixel);
        rig.particles.Draw(rig.screens.front, true);
        EXPECT_TRUE(FrontMatches(rig, n == 1 ? "snow" : n == 2 ? "rain" : "petals"));
    }
    EffectsRig rig;
    // The picture comes from this callback, not from the rig's host, and the name is ignored.
    rig.particles.Filter(1, "haze", 3, 1, [](std::string_view, CBuffer& out) {
        out = HazePicture();
        return true;
    });
    for (int i = 0; i < 20; ++i) rig.particles.Draw(rig.screens.base, true);
    // Painted after the warm-up draws, so the haze lies on the picture just once.
    rig.Paint(rig.screens.front, NewPixel);
    rig.particles.Draw(rig.screens.front, true);
    EXPECT_TRUE(FrontMatches(rig, "filter"));
}

// A 3x5 digit font, drawn at 3x: enough to number the tiles of the sheet.
void DrawNumber(RgbaImage& im, int x, int y, int n) {
    // One digit is 15 bits, row by row from the top left: bit 14 is row 0, column 0 and bit 0 is
    // row 4, column 2. The index is a decimal character, so n must not be negative.
    static constexpr uint16_t kDigits[10] = {0x7B6F, 0x2C97, 0x73E7, 0x73CF, 0x5BC9,
                                             0x79CF, 0x79EF, 0x7249, 0x7BEF, 0x7BCF};
    const std::string text = std::to_string(n);
    for (size_t k = 0; k < text.size(); ++k) {
        const uint16_t bits = kDigits[text[k] - '0'];
        for (int r = 0; r < 5; ++r)
            for (int c = 0; c < 3; ++c) {
                const bool on = bits >> (14 - (r * 3 + c)) & 1;
                // Each cell covers its 3x3 block and a one-pixel border, which gives the digits a
                // black outline on any picture. White pixels are never painted black, so a
                // neighbour's border cannot eat into a stroke already drawn.
                for (int dy = -1; dy < 4; ++dy)
                    for (int dx = -1; dx < 4; ++dx) {
                        // Digits advance by 12: nine pixels of width and three of space.
                        const int px = x + static_cast<int>(k) * 12 + c * 3 + dx,
                                  py = y + r * 3 + dy;
                        if (px < 0 || py < 0 || px >= im.width || py >= im.height) continue;
                        uint32_t& p = im.pixels[py * im.width + px];
                        if (on && dx >= 0 && dx < 3 && dy >= 0 && dy < 3)
                            p = 0xFFFFFFFFu;
                        else if (p != 0xFFFFFFFFu)
                            p = 0xFF000000u;
                    }
            }
    }
}

TEST(Golden, ContactSheetOfAllKindsHalfWay) {
    std::vector<int> kinds = {0, 1, 2};
    for (int k = 10; k <= 13; ++k) kinds.push_back(k);
    for (int k = 15; k <= 39; ++k) kinds.push_back(k);
    std::erase(kinds, 14);
    constexpr int kCols = 6, kTileW = 200, kTileH = 150, kGap = 4;
    // Rounded up so a part-filled last row still gets space: 32 kinds in 6 columns make 37 / 6 = 6
    // rows.
    const int rows = (static_cast<int>(kinds.size()) + kCols - 1) / kCols;
    RgbaImage sheet;
    // A gap before each tile and one after the last: 6 * 204 + 4 = 1228 wide.
    sheet.width = kCols * (kTileW + kGap) + kGap;
    sheet.height = rows * (kTileH + kGap) + kGap;
    sheet.pixels.assign(static_cast<size_t>(sheet.width) * sheet.height, 0xFF202020u);
    for (size_t i = 0; i < kinds.size(); ++i) {
        const int kind = kinds[i];
        EffectsRig rig;
        DiagonalMask(rig.effects->mask);
        const UdFamily f = FamilyOf(kind);
        const bool strips = f == UdFamily::Blinds || f == UdFamily::Wipe;
        // Blinds, wipes and masks get 0 in the first parameter. The time for the masks is the last
        // one, 1000 ms, so 15 updates are about half-way for them as well.
        rig.effects->Ud(kind, f == UdFamily::Mask || strips ? 0 : 1000, "diag", 1000);
        // Half-way: half the strips, half the time (a quarter for the two-phase kinds' first half).
        const int updates = f == UdFamily::Blinds     ? 6
                            : f == UdFamily::Wipe     ? 40
                            : f == UdFamily::TwoPhase ? 4
                                                      : 15;
        RunUpdates(rig, updates);
        CBuffer tile;
        tile.Create(kTileW, kTileH, nullptr);
        // The 800x600 screen at a quarter of its size fills the 200x150 tile exactly.
        QuarterDown(tile, 0, 0, kTileW, kTileH, rig.screens.front, 0, 0);
        // Tiles run left to right, then down: i = 7 is column 1, row 1, at (208, 158).
        const int ox = kGap + static_cast<int>(i % kCols) * (kTileW + kGap);
        const int oy = kGap + static_cast<int>(i / kCols) * (kTileH + kGap);
        // The rig's pictures have no alpha in their pixels, so it is set here to make the sheet
        // opaque.
        for (int y = 0; y < kTileH; ++y)
            for (int x = 0; x < kTileW; ++x)
                sheet.pixels[(oy + y) * sheet.width + ox + x] = *tile.Pixel(x, y) | 0xFF000000u;
        // Drawn after the tile is copied, or the tile would cover the number.
        DrawNumber(sheet, ox + 5, oy + 5, kind);
    }
    EXPECT_TRUE(
        qortest::MatchesGoldenFile(std::string(QOR_SOURCE_DIR) + "/docs/ud-contact-sheet.png",
                                   sheet.pixels.data(), sheet.width, sheet.height, sheet.width));
}

}  // namespace
}  // namespace qor::test
