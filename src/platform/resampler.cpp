// The resampler over libswresample: a Kaiser-windowed sinc at float precision.
#include "platform/resampler.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <numeric>

namespace qor::platform {

namespace {

// Taps per side of the lower rate and the window: with the cut-off centred at 0.95 of the
// lower Nyquist frequency, the transition fits between 0.9 and 1.0 with 80 dB on both sides.
constexpr int kFilterSize = 100;
constexpr double kCutoff = 0.95;
constexpr double kKaiserBeta = 8.0;
// The filter's phases per input frame; a ratio that needs more is interpolated between them.
constexpr int kPhaseShift = 10;

}  // namespace

std::unique_ptr<Resampler> Resampler::Create(uint32_t fromRate, uint32_t toRate, int channels) {
    auto inRange = [](uint32_t r) { return r >= kMinResampleRate && r <= kMaxResampleRate; };
    if (!inRange(fromRate) || !inRange(toRate) || channels < 1 || channels > 8) return nullptr;
    AVChannelLayout layout;
    av_channel_layout_default(&layout, channels);
    SwrContext* s = nullptr;
    if (swr_alloc_set_opts2(&s, &layout, AV_SAMPLE_FMT_S16, static_cast<int>(toRate), &layout,
                            AV_SAMPLE_FMT_S16, static_cast<int>(fromRate), 0, nullptr) < 0)
        return nullptr;
    // An exact ratio with few enough phases has a phase for every output frame; others would
    // be off by up to half a phase without interpolation, which costs 25 dB at the top.
    const uint32_t phasesNeeded = toRate / std::gcd(fromRate, toRate);
    const bool set =
        av_opt_set_int(s, "filter_size", kFilterSize, 0) >= 0 &&
        av_opt_set_double(s, "cutoff", kCutoff, 0) >= 0 &&
        av_opt_set_double(s, "kaiser_beta", kKaiserBeta, 0) >= 0 &&
        av_opt_set_int(s, "phase_shift", kPhaseShift, 0) >= 0 &&
        av_opt_set_int(s, "exact_rational", 1, 0) >= 0 &&
        av_opt_set_int(s, "linear_interp", phasesNeeded > (1u << kPhaseShift), 0) >= 0 &&
        av_opt_set_sample_fmt(s, "internal_sample_fmt", AV_SAMPLE_FMT_FLTP, 0) >= 0;
    if (!set || swr_init(s) < 0) {
        swr_free(&s);
        return nullptr;
    }
    return std::unique_ptr<Resampler>(new Resampler(s, fromRate, toRate));
}

Resampler::Resampler(SwrContext* context, uint32_t fromRate, uint32_t toRate)
    : m_context(context), m_from(fromRate), m_to(toRate) {}

Resampler::~Resampler() {
    swr_free(&m_context);
}

size_t Resampler::MaxOutFrames(size_t inFrames) const {
    // What the filter holds back is about kFilterSize frames of the lower rate, counted in
    // output frames.
    const uint64_t heldBack =
        (kFilterSize + 16) * static_cast<uint64_t>(m_to) / std::min(m_from, m_to);
    return static_cast<size_t>(inFrames * static_cast<uint64_t>(m_to) / m_from + 2 + heldBack);
}

size_t Resampler::Convert(const int16_t* in, size_t frames, int16_t* out, size_t capacity) {
    const auto* src = reinterpret_cast<const uint8_t*>(in);
    auto* dst = reinterpret_cast<uint8_t*>(out);
    const int n =
        swr_convert(m_context, &dst, static_cast<int>(capacity), &src, static_cast<int>(frames));
    return n > 0 ? static_cast<size_t>(n) : 0;
}

size_t Resampler::Drain(int16_t* out, size_t capacity) {
    auto* dst = reinterpret_cast<uint8_t*>(out);
    const int n = swr_convert(m_context, &dst, static_cast<int>(capacity), nullptr, 0);
    return n > 0 ? static_cast<size_t>(n) : 0;
}

void Resampler::Reset() {
    swr_init(m_context);
}

}  // namespace qor::platform
