// The wave of "raster": the overlay screen written into the scene screen with rows shifted along
// the sine table (horizontal form) or resampled in bands (vertical form).
#pragma once

#include "graphics/buffer.h"

namespace qor {

inline constexpr int kWaveOff = 0, kWaveStarting = 1, kWaveRunning = 2, kWaveStopping = 3;

struct RasterWave {
    int state = kWaveOff;
    bool vertical = false;
    int amplitude = 0;  // -2..64
    int phase = 0;      // 0..63

    // "raster"(n): 1 starts the horizontal wave, 2 the vertical one, 0 lets a running wave stop.
    void Command(int n);
    bool Active() const { return state != kWaveOff; }
    // Switched off at once (skipping, no background, back to the title).
    void Stop() {
        state = kWaveOff;
        amplitude = phase = 0;
    }
    // Writes `overlay` into `scene` through the wave (a plain copy once it is off). `advance` is
    // set for the draws of composition: they grow the amplitude and move the phase.
    void Draw(const CBuffer& overlay, const CBuffer& scene, bool advance);
};

// One horizontal-form picture at amplitude a and phase: rows shifted, uncovered pixels black.
void WaveHorizontal(const CBuffer& src, const CBuffer& dst, int amplitude, int phase);
// The vertical form: 60 bands of 10 source rows each, their heights following the sine table.
void WaveVertical(const CBuffer& src, const CBuffer& dst, int amplitude, int phase);

}  // namespace qor
