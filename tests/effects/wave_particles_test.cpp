// The raster wave on the screens and the particle layer's drawing of weather and filter.
#include <gtest/gtest.h>

#include "effects/effect_tables.h"
#include "effects/raster_wave.h"
#include "effects/rig.h"
#include "graphics/picture.h"

namespace qor::test {
namespace {

uint32_t Stripes(int x, int y) {
    return static_cast<uint32_t>(0xFF000000u | (x & 0xFF) | ((x >> 8) << 8) | ((y & 0xFF) << 16));
}

TEST(RasterWave, RowsShiftBySineTable) {
    TestPlatform platform;
    const CBuffer src = MakeImage(800, 600, nullptr, Stripes);
    CBuffer dst;
    dst.Create(800, 600, nullptr);
    WaveHorizontal(src, dst, 64, 0);
    // Row 32 uses index 16 (T = 64): 16 pixels to the left, the last 16 black.
    EXPECT_EQ(*dst.Pixel(0, 32), Stripes(16, 32));
    EXPECT_EQ(*dst.Pixel(783, 32), Stripes(799, 32));
    EXPECT_EQ(*dst.Pixel(784, 32), 0u);
    // Row 96 uses index 48 (T = 0): 16 to the right, the first 16 black.
    EXPECT_EQ(*dst.Pixel(15, 96), 0u);
    EXPECT_EQ(*dst.Pixel(16, 96), Stripes(0, 96));
    // Row 0 (index 0) stays.
    EXPECT_EQ(*dst.Pixel(0, 0), Stripes(0, 0));
    // With the phase, row 0 takes the shift of that index.
    WaveHorizontal(src, dst, 64, 16);
    EXPECT_EQ(*dst.Pixel(0, 0), Stripes(16, 0));
    // Every row shows a contiguous run of its source row.
    WaveHorizontal(src, dst, 30, 5);
    const auto rows = WaveRowIndices(5);
    for (int y = 0; y < 600; y += 7) {
        const int d = WaveRowShift(rows[y], 30);
        for (int x = 0; x < 800; x += 11) {
            const int sx = x - d;
            EXPECT_EQ(*dst.Pixel(x, y), sx >= 0 && sx < 800 ? Stripes(sx, y) : 0u) << x << "," << y;
        }
    }
}

TEST(RasterWave, AmplitudeGrowsAndShrinksAndStops) {
    const CBuffer src = MakeImage(800, 600, nullptr, Stripes);
    CBuffer dst;
    dst.Create(800, 600, nullptr);
    RasterWave wave;
    wave.Command(1);
    EXPECT_EQ(wave.state, kWaveStarting);
    wave.amplitude = 40;  // left from an earlier wave: reset at the first draw
    wave.Draw(src, dst, true);
    EXPECT_EQ(wave.state, kWaveRunning);
    EXPECT_EQ(wave.amplitude, 2);
    EXPECT_EQ(wave.phase, 1);
    for (int i = 0; i < 40; ++i) wave.Draw(src, dst, true);
    EXPECT_EQ(wave.amplitude, 64);
    EXPECT_EQ(wave.phase, 41);
    wave.Draw(src, dst, false);  // a draw that does not advance keeps both
    EXPECT_EQ(wave.amplitude, 64);
    EXPECT_EQ(wave.phase, 41);
    wave.Command(0);
    int draws = 0;
    while (wave.Active() && draws < 100) {
        wave.Draw(src, dst, true);
        ++draws;
    }
    EXPECT_EQ(draws, 32);  // 2 per draw from 64
    // Off: a plain copy.
    wave.Draw(src, dst, true);
    EXPECT_EQ(*dst.Pixel(0, 32), Stripes(0, 32));
    wave.Command(0);  // stopping a stopped wave does nothing
    EXPECT_EQ(wave.state, kWaveOff);
}

TEST(RasterWave, VerticalFormResamplesBandsInOrder) {
    auto rowPix = [](int, int y) { return static_cast<uint32_t>(0x800000u | y); };
    const CBuffer src = MakeImage(800, 600, nullptr, rowPix);
    CBuffer dst;
    dst.Create(800, 600, nullptr);
    WaveVertical(src, dst, 64, 9);
    // Every screen row shows a source row; rows keep their order from the first to the last.
    int prev = -1, moved = 0;
    for (int y = 0; y < 600; ++y) {
        const uint32_t px = *dst.Pixel(400, y);
        ASSERT_TRUE(px & 0x800000u) << "row " << y << " not written";
        const int row = static_cast<int>(px & 0xFFFF);
        EXPECT_GE(row, prev) << y;
        EXPECT_LE(row - prev, 2) << y;  // squeezed bands skip at most one row
        moved += row != y;
        prev = row;
    }
    EXPECT_EQ(*dst.Pixel(0, 0) & 0xFFFF, 0u);
    EXPECT_EQ(prev, 599);
    EXPECT_GT(moved, 100);
    WaveVertical(src, dst, 0, 9);  // no amplitude: the picture itself
    for (int y = 0; y < 600; ++y) ASSERT_EQ(*dst.Pixel(3, y) & 0xFFFF, static_cast<uint32_t>(y));
}

TEST(ParticleLayer, PicturesHaveTheirSizesAndAlpha) {
    for (int r = 0; r < 6; ++r) {
        // The picture goes through its run-length file as the layer loads it.
        CBuffer pic;
        ASSERT_TRUE(DecodeRunLengthPicture(ParticlePictureFile(r), pic, nullptr)) << r;
        EXPECT_EQ(pic.Width(), kParticleRecords[r].frameWidth);
        EXPECT_EQ(pic.Height(), kParticleRecords[r].frameHeight * kParticleRecords[r].frameCount);
        int opaque = 0, clear = 0;
        for (int y = 0; y < pic.Height(); ++y)
            for (int x = 0; x < pic.Width(); ++x) {
                const int a = *pic.Pixel(x, y) >> 24;
                opaque += a > 128;
                clear += a == 0;
            }
        EXPECT_GT(opaque, 0) << r;
        EXPECT_GT(clear, 0) << r;
    }
    // Petal frames differ from each other.
    CBuffer petals;
    DecodeRunLengthPicture(ParticlePictureFile(4), petals, nullptr);
    int differ = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) differ += *petals.Pixel(x, y) != *petals.Pixel(x, 16 * 4 + y);
    EXPECT_GT(differ, 10);
}

TEST(ParticleLayer, APetalCutByTheBottomShowsItsOwnFrame) {
    int off = 0;
    ParticleLayer layer(off, nullptr);
    ASSERT_EQ(layer.CreateWeather(), -1);
    layer.Fall(3);
    // Move every particle out of sight but one small petal, 6 rows above the bottom, on frame 5.
    for (Particle& p : layer.weather.particles) p.y = -1000;
    Particle& p = layer.weather.particles[20];
    p.x = 100;
    p.y = 594;
    p.frame = 5;
    CBuffer target;
    target.Create(800, 600, nullptr);
    layer.Draw(target, false);
    CBuffer petals;
    DecodeRunLengthPicture(ParticlePictureFile(4), petals, nullptr);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 16; ++x) {
            const uint32_t s = *petals.Pixel(x, 5 * 16 + y);
            const int a = s >> 24;
            const uint32_t d = *target.Pixel(100 + x, 594 + y);
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(Channel(d, c), (Channel(s, c) * a) >> 8) << x << "," << y;
        }
    // Nothing else was drawn.
    EXPECT_EQ(*target.Pixel(99, 599), 0u);
    EXPECT_EQ(*target.Pixel(116, 599), 0u);
    // With effects off nothing is drawn.
    off = 1;
    CBuffer blank;
    blank.Create(800, 600, nullptr);
    layer.Draw(blank, true);
    for (int y = 590; y < 600; ++y)
        for (int x = 95; x < 120; ++x) ASSERT_EQ(*blank.Pixel(x, y), 0u);
}

// Screen pixel (c, r) shows filter pixel ((X + c) mod W, (Y + r) mod H), blended at the opacity.
TEST(ParticleLayer, FilterTilesThePictureOverTheScreen) {
    int off = 0;
    ParticleLayer layer(off, nullptr);
    const int W = 1000, H = 700;
    auto pix = [](int x, int y) {
        return static_cast<uint32_t>(0xFF000000u | (x * 7 & 0xFF) | ((y * 3 & 0xFF) << 8) |
                                     ((x / 4 & 0xFF) << 16));
    };
    layer.Filter(1, "fog", 0, 0, [&](std::string_view name, CBuffer& out) {
        EXPECT_EQ(name, "fog");
        out = MakeImage(W, H, nullptr, pix);
        return true;
    });
    ASSERT_EQ(layer.filter.state, kWeatherRunning);
    layer.filter.opacity = 255;
    for (auto [X, Y] : {std::pair{-800, -600}, {-333, 17}, {0, 0}, {450, 650}, {1000, 700}}) {
        layer.filter.X = X;
        layer.filter.Y = Y;
        CBuffer target;
        target.Create(800, 600, nullptr);
        layer.Draw(target, false);
        for (int r = 0; r < 600; r += 13)
            for (int c = 0; c < 800; c += 17) {
                const uint32_t s = pix(((X + c) % W + W) % W, ((Y + r) % H + H) % H);
                const uint32_t d = *target.Pixel(c, r);
                for (int ch = 0; ch < 3; ++ch)
                    ASSERT_EQ(Channel(d, ch), (Channel(s, ch) * 255) >> 8) << X << "," << Y;
            }
    }
    // A picture that cannot be read leaves the filter off.
    layer.Filter(1, "gone", 0, 0, [](std::string_view, CBuffer&) { return false; });
    EXPECT_EQ(layer.filter.state, kWeatherOff);
    // Other values of n only change the steps.
    layer.Filter(5, "", 0, 3, nullptr);
    EXPECT_EQ(layer.filter.stepY, 3);
    EXPECT_EQ(layer.filter.state, kWeatherOff);
}

TEST(ParticleLayer, SavedStateIsRestoredAfterLoading) {
    const int on = 0;
    ParticleLayer layer(on, nullptr);
    ASSERT_EQ(layer.CreateWeather(), -1);
    int loads = 0;
    const ParticleLayer::FilterLoader load = [&](std::string_view name, CBuffer& out) {
        ++loads;
        EXPECT_EQ(name, "fog");
        return out.Create(800, 600, nullptr);
    };
    layer.Restore({kWeatherRunning, kWeatherPetals, kWeatherRunning, "fog", 3, -2}, load);
    EXPECT_EQ(layer.weather.state, kWeatherRunning);
    EXPECT_EQ(layer.weather.kind, kWeatherPetals);
    EXPECT_EQ(layer.filter.state, kWeatherRunning);
    EXPECT_EQ(loads, 1);
    const ParticleLayer::Saved saved = layer.Save();
    EXPECT_EQ(saved.filterName, "fog");
    EXPECT_EQ(saved.stepY, -2);
    // 2 lets what runs stop; 0 switches off; the steps come back either way.
    layer.Restore({kWeatherStopping, 0, kWeatherStopping, "", 7, 8}, load);
    EXPECT_EQ(layer.weather.state, kWeatherStopping);
    EXPECT_EQ(layer.filter.state, kWeatherStopping);
    EXPECT_EQ(layer.filter.stepX, 7);
    layer.Restore({}, load);
    EXPECT_EQ(layer.weather.state, kWeatherOff);
    EXPECT_EQ(layer.weather.pendingKind, kWeatherNone);
    EXPECT_EQ(layer.filter.state, kWeatherOff);
    EXPECT_EQ(loads, 1);
}

}  // namespace
}  // namespace qor::test
