// The engine's volume value (0 full loudness to 100 silence) and its curve in hundredths of a
// decibel.
#pragma once

#include <cstdint>

namespace qor {

inline constexpr int32_t kVolumeMinHundredthsDb = -10000;

// Quadratic: -(v*v)*0.3 hundredths of a decibel, truncated toward zero, with silence at 100.
constexpr int32_t ToDeviceVolume(int32_t v) {
    if (v * v == 10000) return kVolumeMinHundredthsDb;
    return static_cast<int32_t>(-(static_cast<double>(v) * v) * 0.3);
}

// Linear gain of a level in hundredths of a decibel; the minimum is silence.
float GainOfHundredthsDb(int32_t level);

}  // namespace qor
