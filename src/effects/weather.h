// The weather (64 falling particles) and the scroll filter (a tiled, scrolling picture): their
// state, motion and fades. Drawing them onto a screen is particle_layer.h.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "graphics/blit.h"

namespace qor {

inline constexpr int kParticleCount = 64;
inline constexpr int kWeatherOff = 0, kWeatherRunning = 1, kWeatherStopping = 2;
inline constexpr int kWeatherSnow = 0, kWeatherRain = 1, kWeatherPetals = 2, kWeatherNone = 3;

// One of the six particle pictures: frames of frameWidth x frameHeight stacked vertically.
struct ParticleRecord {
    int sx, sy, frameWidth, frameHeight, frameCount;
    const char* name;
};
// Indexed by kind x 2 + size (0 small, 1 big).
inline constexpr std::array<ParticleRecord, 6> kParticleRecords = {{
    {0, 0, 16, 16, 1, "SNOW01"},
    {0, 0, 24, 24, 1, "SNOW02"},
    {0, 0, 16, 64, 1, "RAIN01"},
    {0, 0, 24, 128, 1, "RAIN02"},
    {0, 0, 16, 16, 16, "HANA01"},
    {0, 0, 24, 24, 16, "HANA02"},
}};

struct Particle {
    int32_t x = 0, y = 0;
    int32_t startX = 0, startY = 0;
    int32_t picWidth = 0, picHeight = 0;
    int32_t big = 0;
    int32_t frame = 0;
    int32_t sway = 0;
};

// The particle as it is created at start (i = 0..63, list order).
Particle InitialParticle(int i);
// One stepping move; false when the particle is gone for this draw (below the screen).
bool MoveParticle(Particle& p, int kind, const ParticleRecord& rec);

class Weather {
  public:
    Weather();

    // What the loaded pictures measure, per record; a record without a picture draws nothing.
    std::array<bool, 6> hasPicture{};
    std::array<int, 6> pictureWidth{}, pictureHeight{};

    void Start(int kind);
    // "fall"(n).
    void Fall(int n);
    // Back to the title: off at once.
    void Reset();
    // The weather half of a particle-layer draw: fades, then moves (with advance) and hands every
    // particle to be drawn to `draw` with the weather's opacity. With effects off nothing moves or
    // is drawn, but the fade still advances.
    void Draw(bool advance, bool effectsOff,
              const std::function<void(const Particle&, const ParticleRecord&, int opacity)>& draw);

    int state = kWeatherOff;
    int opacity = 0;
    int kind = kWeatherSnow;
    int pendingKind = kWeatherNone;
    std::array<Particle, kParticleCount> particles;
};

// The up-to-four blits that tile a W x H filter picture over the 800x600 screen scrolled to (X, Y),
// so that screen (c, r) shows picture ((X + c) mod W, (Y + r) mod H); empty pieces are left out.
int FilterTiles(int X, int Y, int W, int H, std::array<BlitRect, 4>& out);

class ScrollFilter {
  public:
    // A picture of W x H was loaded for `name` (at most 15 bytes are kept); fades in from 1.
    void Started(std::string_view name, int W, int H);
    // "filter"(0): a running filter starts stopping.
    void Stop();
    void Reset();
    // The filter half of a particle-layer draw: fade (with advance), then `draw` the tiles at the
    // filter's opacity when the picture covers the screen, then scroll (on every draw).
    void Draw(bool advance, bool effectsOff,
              const std::function<void(const BlitRect&, int opacity)>& draw);

    int state = kWeatherOff;
    int opacity = 0;
    int32_t X = 0, Y = 0;
    int32_t stepX = 0, stepY = 0;
    int width = 0, height = 0;
    std::string name;
};

}  // namespace qor
