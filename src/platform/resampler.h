// Band-limited sample-rate conversion of interleaved 16-bit PCM, for sounds whose rate is not the
// rate they are played at.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace qor::platform {

// The rates a resampler converts between.
inline constexpr uint32_t kMinResampleRate = 1000, kMaxResampleRate = 384000;

// A Kaiser-windowed sinc that passes up to 0.9 of the lower rate's Nyquist frequency within a
// ripple 80 dB down and stops from that Nyquist frequency on by 80 dB, so nothing folds back.
// The output starts with the first input frame (no filter delay) and the filter looks a few
// frames ahead, which it holds back until more input or Drain comes. Rates whose ratio needs at
// most 1024 phases (every common rate) run a polyphase filter of our own, vectorised over both
// channels at once; other ratios go to libswresample with the same filter. Buffers
// are made when it is created or, for libswresample's, during the first conversions: converting
// pieces no larger than the first ones allocates nothing.
class Resampler {
  public:
    // Null when a rate lies outside kMinResampleRate..kMaxResampleRate or the channel count is
    // not 1 to 8. `maxInFrames` is the largest piece Convert will be given.
    static std::unique_ptr<Resampler> Create(uint32_t fromRate, uint32_t toRate, int channels,
                                             size_t maxInFrames);
    virtual ~Resampler() = default;

    // The most frames one Convert of up to maxInFrames frames gives, held-back ones included.
    virtual size_t MaxOutFrames() const = 0;
    // Converts the next input frames (at most maxInFrames); writes at most `capacity` frames
    // and returns how many.
    virtual size_t Convert(const int16_t* in, size_t frames, int16_t* out, size_t capacity) = 0;
    // At the end of the input: writes the frames still held back.
    virtual size_t Drain(int16_t* out, size_t capacity) = 0;
    // Forgets all input, as a new resampler would.
    virtual void Reset() = 0;
};

}  // namespace qor::platform
