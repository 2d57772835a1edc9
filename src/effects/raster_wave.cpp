// The wave's state changes and its two forms.
#include "effects/raster_wave.h"

#include <algorithm>
#include <cstring>

#include "effects/effect_tables.h"
#include "graphics/blit.h"

namespace qor {

// Ripples the overlay into the scene with a strength that grows and dies away by itself. A request
// just records state and form; the draws act on it, clearing the counters on the first one, then
// working out amplitude and phase for the row-shifting or band-resampling form. A stop takes
// effect over later draws, so drawing must go on until the state falls back to off.
void RasterWave::Command(int n) {
    if (n == 1 || n == 2) {
        state = kWaveStarting;
        vertical = n == 2;
    } else if (n == 0 && state != kWaveOff) {
        state = kWaveStopping;
    }
}

void RasterWave::Draw(const CBuffer& overlay, const CBuffer& scene, bool advance) {
    if (state == kWaveOff) {
        Copy(scene, overlay, BlitRect{0, 0, overlay.Width(), overlay.Height(), 0, 0});
        return;
    }
    if (state == kWaveStarting) {
        amplitude = phase = 0;
        state = kWaveRunning;
    }
    if (state == kWaveStopping) amplitude -= 4;
    // Both steps are even, so a stopping wave loses 2 per advancing draw. At 2 it goes to -2 here
    // and to 0 below, which ends it. With a floor of 0 it would bounce back to 2 and never end.
    amplitude = std::clamp(amplitude, -2, 64);
    if (advance) {
        if (amplitude != 64) amplitude += 2;
        phase = (phase + 1) & 63;
    }
    if (state == kWaveStopping && amplitude == 0) state = kWaveOff;
    if (vertical)
        WaveVertical(overlay, scene, amplitude, phase);
    else
        WaveHorizontal(overlay, scene, amplitude, phase);
}

void WaveHorizontal(const CBuffer& src, const CBuffer& dst, int amplitude, int phase) {
    const int w = std::min(src.Width(), dst.Width()), h = std::min(src.Height(), dst.Height());
    const auto rows = WaveRowIndices(phase);
    for (int y = 0; y < h; ++y) {
        const int d = WaveRowShift(rows[y % 600], amplitude);
        const int k = std::min(std::abs(d), w);
        uint8_t* out = dst.Row(y);
        const uint8_t* in = src.Row(y);
        if (d <= 0) {  // left: source k.. to 0.., the last k pixels black
            std::memmove(out, in + k * 4, (w - k) * 4u);
            std::memset(out + (w - k) * 4, 0, k * 4u);
        } else {
            std::memmove(out + k * 4, in, (w - k) * 4u);
            std::memset(out, 0, k * 4u);
        }
    }
}

void WaveVertical(const CBuffer& src, const CBuffer& dst, int amplitude, int phase) {
    constexpr int kBands = 60, kBand = 10;
    // Band heights follow the table, 10 +- 4 rows at full amplitude; the running sum is scaled
    // so the bands fill the 600 rows exactly.
    int top[kBands + 1];
    top[0] = 0;
    for (int b = 0; b < kBands; ++b) {
        const int t = kSineTable[(phase + b * 64 / kBands) & 63] - 32;
        top[b + 1] = top[b] + kBand + t * amplitude / 64 / 8;
    }
    const int total = top[kBands];
    // Neighbouring bands share an edge, so rounding leaves no gap, and the last edge is total *
    // 600 / total = 600.
    for (int b = 1; b <= kBands; ++b) top[b] = top[b] * (kBands * kBand) / total;
    for (int b = 0; b < kBands; ++b)
        ScaledDraw(dst, 0, top[b], dst.Width(), top[b + 1] - top[b], src, 0, b * kBand, src.Width(),
                   kBand, false);
}

}  // namespace qor
