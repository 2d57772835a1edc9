// The particle layer: the weather and the scroll filter drawn over a screen, with their pictures.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "effects/weather.h"
#include "graphics/buffer.h"
#include "graphics/picture.h"

namespace qor {

// Particle picture `record` (kind x 2 + size) as our code draws it: soft snow flakes, slanted rain
// streaks, and petals turning through their frames.
RgbaImage DrawParticleImage(int record);
// The same as the run-length picture file (kind 32) the layer decodes at start.
std::vector<uint8_t> ParticlePictureFile(int record);
// The error box text when a record's picture cannot be made (UTF-8).
inline const char* ParticlePictureError(int record) {
    return record % 2 == 0 ? "m_pcPix の作成に失敗しました。" : "m_pcPixBig の作成に失敗しました。";
}

class ParticleLayer {
  public:
    // effectsOff is the player's setting (1 = effects off).
    ParticleLayer(const int& effectsOff, const int* vectorFlag)
        : m_effectsOff(effectsOff), m_vectorFlag(vectorFlag) {}

    // Once at start: decodes the six particle pictures. -1, or the record whose picture could not
    // be made: the pictures from it on are not made, and weather of their kinds draws nothing.
    int CreateWeather();
    // Takes a picture for a record (tests, or pictures that come from elsewhere).
    void SetPicture(int record, CBuffer picture);

    // Reads and decodes the filter picture name + ".abm" into the buffer; false when there is none
    // or it cannot be decoded (the filter is then off).
    using FilterLoader = std::function<bool(std::string_view name, CBuffer& out)>;

    // "fall"(n) and "filter"(n, name, sx, sy).
    void Fall(int n) { weather.Fall(n); }
    void Filter(int n, std::string_view name, int sx, int sy, const FilterLoader& load);
    // Starts the filter with its picture; an empty picture leaves the filter off.
    void StartScrollFilter(std::string_view name, CBuffer picture);
    // Back to the title.
    void Reset();
    // What a saved game keeps of the layer, and its restore after loading: weather state 1 starts
    // the kind, 2 lets a running weather stop, 0 switches it off; the filter likewise with its
    // picture name; the steps are restored in every case.
    struct Saved {
        int weatherState = 0, weatherKind = 0;
        int filterState = 0;
        std::string filterName;
        int stepX = 0, stepY = 0;
    };
    Saved Save() const;
    void Restore(const Saved& saved, const FilterLoader& load);

    // Draws the weather, then the filter, onto an 800x600 target; with `advance` the particles
    // move and the fades advance. The filter scrolls on every draw.
    void Draw(const CBuffer& target, bool advance);
    bool Active() const { return weather.state != kWeatherOff || filter.state != kWeatherOff; }

    Weather weather;
    ScrollFilter filter;

  private:
    bool EffectsOff() const { return m_effectsOff != 0; }

    const int& m_effectsOff;
    const int* m_vectorFlag;
    std::array<CBuffer, 6> m_pictures;  // m_pcPix and m_pcPixBig per kind
    CBuffer m_pcPixFr;
};

}  // namespace qor
