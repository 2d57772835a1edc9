// Weather particles and the scroll filter: start positions, motion, wrap, fades and tiling.
#include "effects/weather.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace qor {
namespace {

Weather MakeWeather() {
    Weather w;
    for (int r = 0; r < 6; ++r) {
        w.hasPicture[r] = true;
        w.pictureWidth[r] = kParticleRecords[r].frameWidth;
        w.pictureHeight[r] = kParticleRecords[r].frameHeight * kParticleRecords[r].frameCount;
    }
    return w;
}

// One draw; returns the opacity the particles were drawn with (-1 when none was drawn).
int DrawOnce(Weather& w, bool advance = true, std::vector<int>* drawn = nullptr) {
    int seen = -1;
    w.Draw(advance, false, [&](const Particle& p, const ParticleRecord&, int opacity) {
        seen = opacity;
        if (drawn) drawn->push_back(static_cast<int>(&p - w.particles.data()));
    });
    return seen;
}

TEST(Weather, InitialParticles) {
    const Weather w;
    EXPECT_EQ(w.particles[0].startX, 25);
    EXPECT_EQ(w.particles[15].startX, 775);
    EXPECT_EQ(w.particles[16].startX, 8);
    EXPECT_EQ(w.particles[63].startX, 760);
    EXPECT_EQ(w.particles[0].startY, -32);
    EXPECT_EQ(w.particles[1].startY, -502);
    EXPECT_EQ(w.particles[63].startY, -519);
    EXPECT_EQ(w.particles[0].sway, 38);  // 38 mod 65
    EXPECT_EQ(w.particles[1].sway, 7719 % 65);
    EXPECT_EQ(w.particles[15].big, 1);
    EXPECT_EQ(w.particles[16].big, 0);
}

TEST(Weather, PetalFramesAreDealtPerSize) {
    Weather w = MakeWeather();
    w.Fall(3);
    EXPECT_EQ(w.kind, kWeatherPetals);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(w.particles[i].frame, i);
    for (int i = 16; i < 64; ++i) EXPECT_EQ(w.particles[i].frame, (i - 16) % 16);
    EXPECT_EQ(w.particles[0].picHeight, 384);
    EXPECT_EQ(w.particles[20].picHeight, 256);
}

TEST(Weather, SnowMovesSwaysAndWraps) {
    const ParticleRecord& small = kParticleRecords[0];
    struct Case {
        int x, y, sway, big;
        int wantX, wantY;
        bool visible;
    } cases[] = {
        {799, 100, 16, 0, -16, 102, true},   // S[16] = 64 sways +1, leaves the right edge
        {100, 100, 0, 0, 100, 102, true},    // S[0] = 32: no sway
        {100, 100, 48, 0, 99, 102, true},    // S[48] = 0: one to the left
        {100, 0, 16, 0, 100, 2, true},       // at y <= 0 nothing sways
        {100, 100, 16, 1, 101, 103, true},   // big flakes fall 3
        {100, 598, 32, 0, 100, 600, false},  // below the screen: gone for this draw
        {100, 600, 32, 0, 7, -9, false},     // 602: back to its start (7, -9)
    };
    for (const Case& c : cases) {
        Particle p;
        p.startX = 7;
        p.startY = -9;
        p.x = c.x;
        p.y = c.y;
        p.sway = c.sway;
        p.big = c.big;
        EXPECT_EQ(MoveParticle(p, kWeatherSnow, small), c.visible) << c.x << "," << c.y;
        EXPECT_EQ(p.x, c.wantX) << c.x << "," << c.y;
        EXPECT_EQ(p.y, c.wantY) << c.x << "," << c.y;
    }
    Particle p;
    p.sway = 64;
    MoveParticle(p, kWeatherSnow, small);
    EXPECT_EQ(p.sway, 0);
}

TEST(Weather, RainFallsFastAndRestarts) {
    const ParticleRecord& big = kParticleRecords[3];
    Particle p;
    p.big = 1;
    p.startX = 50;
    p.startY = -100;
    p.x = 300;
    p.y = 500;
    EXPECT_FALSE(MoveParticle(p, kWeatherRain, big));
    EXPECT_EQ(p.x, 324);
    EXPECT_EQ(p.y, 628);
    EXPECT_FALSE(MoveParticle(p, kWeatherRain, big));  // 756 >= 728
    EXPECT_EQ(p.x, 50);
    EXPECT_EQ(p.y, -100);
    EXPECT_TRUE(MoveParticle(p, kWeatherRain, big));  // above the screen: no drift
    EXPECT_EQ(p.x, 50);
    EXPECT_EQ(p.y, 28);
}

TEST(Weather, FadeOutSequenceAndPendingKind) {
    Weather w = MakeWeather();
    w.Fall(1);
    EXPECT_EQ(DrawOnce(w), 255);
    w.Fall(0);
    const int want[] = {192, 144, 108, 81, 61, 46, 35, 27, 21, 16};
    for (int o : want) EXPECT_EQ(DrawOnce(w), o);
    EXPECT_EQ(w.state, kWeatherStopping);
    EXPECT_EQ(DrawOnce(w), -1);  // 12 becomes 0: off in the 11th draw
    EXPECT_EQ(w.state, kWeatherOff);

    // A draw without the advance flag does not fade.
    w.Fall(1);
    w.Fall(0);
    EXPECT_EQ(DrawOnce(w, false), 255);
    w.Fall(0);  // already stopping
    EXPECT_EQ(w.state, kWeatherStopping);

    // Rain asked for while the snow fades starts, at 255 and from its start positions, in the
    // draw where the snow reaches 0.
    w.Fall(2);
    EXPECT_EQ(w.kind, kWeatherSnow);
    for (int o : want) EXPECT_EQ(DrawOnce(w), o);
    EXPECT_EQ(w.kind, kWeatherSnow);
    EXPECT_EQ(DrawOnce(w), 255);
    EXPECT_EQ(w.kind, kWeatherRain);
    EXPECT_EQ(w.state, kWeatherRunning);
    EXPECT_EQ(w.pendingKind, kWeatherNone);
    // Every particle took one rain step from its start position.
    EXPECT_EQ(w.particles[16].y, w.particles[16].startY + 64);
    EXPECT_EQ(w.particles[0].y, w.particles[0].startY + 128);
}

TEST(Weather, StartingReplacesAndOutOfRangeIsIgnored) {
    Weather w = MakeWeather();
    w.Fall(1);
    DrawOnce(w);
    w.Fall(2);  // rain replaces snow at once
    EXPECT_EQ(w.kind, kWeatherRain);
    EXPECT_EQ(w.opacity, 255);
    EXPECT_EQ(w.particles[5].y, w.particles[5].startY);
    const Weather before = w;
    w.Fall(4);
    w.Fall(-1);
    EXPECT_EQ(w.kind, before.kind);
    EXPECT_EQ(w.state, before.state);
    EXPECT_EQ(w.particles[5].y, before.particles[5].y);
    w.Start(-3);
    EXPECT_EQ(w.kind, kWeatherPetals);
    w.Start(7);
    EXPECT_EQ(w.kind, kWeatherSnow);
}

TEST(Weather, EffectsOffDrawsAndMovesNothingButStillFades) {
    Weather w = MakeWeather();
    w.Fall(1);
    w.Fall(0);
    const int y = w.particles[3].y;
    for (int i = 0; i < 11; ++i)
        w.Draw(true, true, [](const Particle&, const ParticleRecord&, int) { FAIL(); });
    EXPECT_EQ(w.state, kWeatherOff);
    EXPECT_EQ(w.particles[3].y, y);
}

TEST(Weather, OnlyParticlesNearTheScreenAreHanded) {
    Weather w = MakeWeather();
    w.Fall(1);
    std::vector<int> drawn;
    DrawOnce(w, false, &drawn);
    for (int i : drawn) EXPECT_GE(w.particles[i].y, -16 - 8 * w.particles[i].big);
    // Particle 0 starts at y = -32, above its 24-pixel frame: not drawn until it comes closer.
    EXPECT_TRUE(std::find(drawn.begin(), drawn.end(), 0) == drawn.end());
}

// Screen pixel (c, r) of the tiling shows the picture at ((X + c) mod W, (Y + r) mod H).
TEST(ScrollFilter, TilingCoversTheScreenOnceAtEveryOffset) {
    const std::pair<int, int> sizes[] = {{800, 600}, {1000, 600}, {1000, 750}, {1600, 1200}};
    for (auto [W, H] : sizes) {
        for (int X : {-800, -799, -1, 0, 1, 200, W - 800, W - 799, W - 1, W}) {
            for (int Y : {-600, -1, 0, 7, H - 600, H - 1, H}) {
                std::array<BlitRect, 4> t;
                const int n = FilterTiles(X, Y, W, H, t);
                for (int k = 0; k < n; ++k) {
                    ASSERT_GE(t[k].sx, 0);
                    ASSERT_LE(t[k].sx + t[k].w, W);
                    ASSERT_GE(t[k].sy, 0);
                    ASSERT_LE(t[k].sy + t[k].h, H);
                }
                for (int r = 0; r < 600; r += 7)
                    for (int c = 0; c < 800; c += 9) {
                        int hits = 0;
                        for (int k = 0; k < n; ++k) {
                            const BlitRect& e = t[k];
                            if (c < e.x || c >= e.x + e.w || r < e.y || r >= e.y + e.h) continue;
                            ++hits;
                            ASSERT_EQ(e.sx + (c - e.x), (((X + c) % W) + W) % W) << W << " " << X;
                            ASSERT_EQ(e.sy + (r - e.y), (((Y + r) % H) + H) % H) << H << " " << Y;
                        }
                        ASSERT_EQ(hits, 1) << X << "," << Y << " at " << c << "," << r;
                    }
            }
        }
    }
}

TEST(ScrollFilter, FadeInScrollAndStop) {
    ScrollFilter f;
    f.stepX = 2;
    f.Started("fog", 800, 600);
    const int want[] = {64,  111, 147, 174, 194, 209, 220, 228, 234,
                        239, 243, 246, 248, 249, 250, 251, 252, 252};
    for (int o : want) {
        int area = 0, seen = -1;
        f.Draw(true, false, [&](const BlitRect& t, int opacity) {
            area += t.w * t.h;
            seen = opacity;
        });
        EXPECT_EQ(seen, o);
        EXPECT_EQ(area, 800 * 600);
    }
    // X started at W = 800 and moved by 2 per draw; 802 > W wraps to -800 at the first draw.
    EXPECT_EQ(f.X, -800 + 2 * 17);
    f.Draw(false, false, [](const BlitRect&, int) {});
    EXPECT_EQ(f.X, -800 + 2 * 18);  // non-stepping draws scroll too
    EXPECT_EQ(f.opacity, 252);

    f.Stop();
    f.Stop();  // a second stop changes nothing
    EXPECT_EQ(f.state, kWeatherStopping);
    int draws = 0;
    while (f.state != kWeatherOff && draws < 50) {
        f.Draw(true, false, [](const BlitRect&, int) {});
        ++draws;
    }
    EXPECT_EQ(f.state, kWeatherOff);
    EXPECT_LT(draws, 20);
}

TEST(ScrollFilter, WrapJumpsAndSmallPictures) {
    ScrollFilter f;
    f.Started("wide", 1000, 600);
    f.stepX = 4;
    f.X = 1000;
    std::vector<BlitRect> tiles;
    f.Draw(true, false, [&](const BlitRect& t, int) { tiles.push_back(t); });
    ASSERT_EQ(tiles.size(), 1u);
    EXPECT_EQ(tiles[0].sx, 0);  // X = 1000 shows picture column 0
    EXPECT_EQ(f.X, -800);
    tiles.clear();
    f.Draw(true, false, [&](const BlitRect& t, int) { tiles.push_back(t); });
    EXPECT_EQ(tiles[0].sx, 200);

    ScrollFilter small;
    small.Started("tiny", 640, 600);
    small.stepY = 3;
    small.Draw(true, false, [](const BlitRect&, int) { FAIL(); });
    EXPECT_EQ(small.opacity, 64);
    EXPECT_EQ(small.Y, -600);  // 603 > 600
}

}  // namespace
}  // namespace qor
