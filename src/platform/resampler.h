// Band-limited sample-rate conversion of interleaved 16-bit PCM, for sounds whose rate is not the
// rate they are played at.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

struct SwrContext;

namespace qor::platform {

// The rates a resampler converts between.
inline constexpr uint32_t kMinResampleRate = 1000, kMaxResampleRate = 384000;

// A windowed-sinc filter that passes up to 0.9 of the lower rate's Nyquist frequency within a
// ripple 80 dB down and stops from that Nyquist frequency on by 80 dB, so nothing folds back.
// The output starts with the first input frame (no filter delay) and the filter looks a few
// frames ahead, which it holds back until more input or Drain comes. Buffers grow during the
// first conversions and are only reused after that: converting pieces no larger than the first
// ones allocates nothing.
class Resampler {
  public:
    // Null when a rate lies outside kMinResampleRate..kMaxResampleRate or the channel count is
    // not 1 to 8.
    static std::unique_ptr<Resampler> Create(uint32_t fromRate, uint32_t toRate, int channels);
    ~Resampler();
    Resampler(const Resampler&) = delete;
    Resampler& operator=(const Resampler&) = delete;

    // The most frames one Convert of `inFrames` frames gives, what is held back included.
    size_t MaxOutFrames(size_t inFrames) const;
    // Converts the next input frames; writes at most `capacity` frames (MaxOutFrames(frames)
    // always suffices) and returns how many.
    size_t Convert(const int16_t* in, size_t frames, int16_t* out, size_t capacity);
    // At the end of the input: writes the frames still held back.
    size_t Drain(int16_t* out, size_t capacity);
    // Forgets all input, as a new resampler would.
    void Reset();

  private:
    Resampler(SwrContext* context, uint32_t fromRate, uint32_t toRate);

    SwrContext* m_context;
    uint32_t m_from, m_to;
};

}  // namespace qor::platform
