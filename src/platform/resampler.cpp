// The resampler: a polyphase Kaiser-windowed sinc for ratios of few phases, libswresample with the
// same filter for the others.
#include "platform/resampler.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <numeric>
#include <vector>

#include "platform/cpu_features.h"
#include "platform/resampler_dot.h"

namespace qor::platform {

namespace {

// Taps of the lower rate across the window, its cut-off and shape: with the cut-off centred at
// 0.95 of the lower Nyquist frequency the transition fits between 0.9 and 1.0, 80 dB each side.
constexpr double kFilterTaps = 100;
constexpr double kCutoff = 0.95;
constexpr double kKaiserBeta = 8.0;
// The most phases the polyphase filter keeps a row of taps for (147 for 48 <-> 44.1 kHz).
constexpr uint32_t kMaxPhases = 1024;

// The modified Bessel function of order zero, by its power series (quick for the window's
// arguments, which stay at or below kKaiserBeta).
double BesselI0(double x) {
    double sum = 1, term = 1;
    for (int k = 1; k < 64 && term > 1e-12 * sum; ++k) {
        term *= (x / (2 * k)) * (x / (2 * k));
        sum += term;
    }
    return sum;
}

// ---- the polyphase filter ----

DotFn ChooseDot() {
    const CpuFeatures cpu = ProbeCpu();
    if (cpu.avx2) return DotAvx2;
    if (cpu.sse2) return DotSse2;
    return DotScalar;
}

int16_t ToSample(float v) {
    return static_cast<int16_t>(std::lrint(std::clamp(v, -32768.0f, 32767.0f)));
}

// Output frame k lies k * step / phases input frames after the first. Each output frame is one
// row of taps (its phase) across a window of input frames, each tap repeated for every channel;
// the input is kept as floats behind `lead` silent frames, so the first output frame already
// has its window.
class PolyphaseResampler final : public Resampler {
  public:
    PolyphaseResampler(uint32_t from, uint32_t to, int channels, size_t maxInFrames)
        : m_phases(to / std::gcd(from, to)),
          m_step(from / std::gcd(from, to)),
          m_ch(channels),
          m_maxIn(maxInFrames),
          m_dot(ChooseDot()) {
        const double lower = std::min(from, to);
        const double half = kFilterTaps / 2 * from / lower;  // the window's half width
        const double cutoff = kCutoff * lower / 2 / from;    // cycles per input frame
        m_lead = static_cast<size_t>(std::ceil(half));
        // Rows of a whole number of the dot product's 32 floats.
        const size_t multiple = 32 / m_ch;
        m_taps = (m_lead + static_cast<size_t>(half) + 2 + multiple - 1) / multiple * multiple;
        const size_t rowFloats = m_taps * m_ch;
        m_table.assign(static_cast<size_t>(m_phases) * rowFloats, 0.0f);
        const double i0Beta = BesselI0(kKaiserBeta);
        std::vector<double> row(m_taps);
        for (uint32_t p = 0; p < m_phases; ++p) {
            double sum = 0;
            for (size_t j = 0; j < m_taps; ++j) {
                const double tau = static_cast<double>(j) - static_cast<double>(m_lead) -
                                   static_cast<double>(p) / m_phases;
                const double r = tau / half;
                row[j] = 0;
                if (std::abs(r) > 1) continue;
                const double arg = 2 * std::numbers::pi * cutoff * tau;
                const double sinc = arg == 0 ? 1.0 : std::sin(arg) / arg;
                row[j] = sinc * BesselI0(kKaiserBeta * std::sqrt(1 - r * r)) / i0Beta;
                sum += row[j];
            }
            // Each row passes a constant level unchanged.
            float* out = &m_table[p * rowFloats];
            for (size_t j = 0; j < m_taps; ++j)
                for (int c = 0; c < m_ch; ++c) out[j * m_ch + c] = static_cast<float>(row[j] / sum);
        }
        m_history.resize((2 * m_taps + m_maxIn) * m_ch);
        Reset();
    }

    size_t MaxOutFrames() const override {
        return static_cast<size_t>((m_maxIn + m_taps) * m_phases / m_step + 2);
    }

    size_t Convert(const int16_t* in, size_t frames, int16_t* out, size_t capacity) override {
        MakeRoom();
        frames = std::min(frames, Room());
        float* h = m_history.data() + m_have * m_ch;
        for (size_t i = 0; i < frames * m_ch; ++i) h[i] = in[i];
        m_have += frames;
        m_inTotal += frames;
        return Produce(out, capacity, UINT64_MAX);
    }

    size_t Drain(int16_t* out, size_t capacity) override {
        if (!m_drained) {
            // Silence after the end gives the last frames their whole window.
            MakeRoom();
            const size_t zeros = std::min(m_taps - m_lead, Room());
            std::fill_n(m_history.data() + m_have * m_ch, zeros * m_ch, 0.0f);
            m_have += zeros;
            m_drained = true;
        }
        return Produce(out, capacity, (m_inTotal * m_phases + m_step - 1) / m_step);
    }

    void Reset() override {
        std::fill_n(m_history.data(), m_lead * m_ch, 0.0f);
        m_have = m_lead;
        m_base = 0;
        m_next = 0;
        m_nextStart = 0;
        m_nextPhase = 0;
        m_inTotal = 0;
        m_drained = false;
    }

  private:
    // Frames that still fit: a whole piece (and the silence after the end) as long as every
    // Convert had room for what it could give.
    size_t Room() const { return m_history.size() / m_ch - m_have; }

    // Drops the frames no output frame still needs, so that a whole piece fits behind the rest.
    void MakeRoom() {
        const uint64_t first = std::min<uint64_t>(m_nextStart, m_base + m_have);
        const size_t drop = static_cast<size_t>(first - m_base);
        if (drop == 0) return;
        std::memmove(m_history.data(), m_history.data() + drop * m_ch,
                     (m_have - drop) * m_ch * sizeof(float));
        m_have -= drop;
        m_base = first;
    }

    size_t Produce(int16_t* out, size_t capacity, uint64_t limit) {
        size_t n = 0;
        const size_t rowFloats = m_taps * m_ch;
        // From one output frame to the next, without a division each time.
        const uint64_t whole = m_step / m_phases;
        const uint32_t part = m_step % m_phases;
        for (; n < capacity && m_next < limit; ++n, ++m_next) {
            if (m_nextStart + m_taps > m_base + m_have) break;
            const float* x = m_history.data() + (m_nextStart - m_base) * m_ch;
            const float* row = &m_table[m_nextPhase * rowFloats];
            m_nextStart += whole;
            m_nextPhase += part;
            if (m_nextPhase >= m_phases) {
                m_nextPhase -= m_phases;
                ++m_nextStart;
            }
            float sums[2];
            m_dot(x, row, rowFloats, sums);
            if (m_ch == 2) {
                out[2 * n] = ToSample(sums[0]);
                out[2 * n + 1] = ToSample(sums[1]);
            } else {
                out[n] = ToSample(sums[0] + sums[1]);
            }
        }
        return n;
    }

    const uint32_t m_phases, m_step;
    const int m_ch;
    const size_t m_maxIn;
    const DotFn m_dot;
    size_t m_lead = 0, m_taps = 0;
    std::vector<float> m_table;    // a row of taps per phase
    std::vector<float> m_history;  // input frames from m_base on, as floats
    size_t m_have = 0;             // frames in m_history
    uint64_t m_base = 0;           // the frame at m_history's start, lead counted
    uint64_t m_next = 0;           // output frames given
    // The next output frame's window: its first frame (lead counted) and its phase.
    uint64_t m_nextStart = 0;
    uint32_t m_nextPhase = 0;
    uint64_t m_inTotal = 0;  // input frames taken
    bool m_drained = false;
};

// ---- libswresample, for ratios of many phases ----

class SwrResampler final : public Resampler {
  public:
    SwrResampler(SwrContext* context, uint32_t from, uint32_t to, size_t maxInFrames)
        : m_context(context), m_from(from), m_to(to), m_maxIn(maxInFrames) {}
    ~SwrResampler() override { swr_free(&m_context); }

    size_t MaxOutFrames() const override {
        // What the filter holds back is about kFilterTaps frames of the lower rate.
        const uint64_t heldBack =
            static_cast<uint64_t>(kFilterTaps + 16) * m_to / std::min(m_from, m_to);
        return static_cast<size_t>(m_maxIn * static_cast<uint64_t>(m_to) / m_from + 2 + heldBack);
    }

    size_t Convert(const int16_t* in, size_t frames, int16_t* out, size_t capacity) override {
        const auto* src = reinterpret_cast<const uint8_t*>(in);
        auto* dst = reinterpret_cast<uint8_t*>(out);
        const int n = swr_convert(m_context, &dst, static_cast<int>(capacity), &src,
                                  static_cast<int>(std::min(frames, m_maxIn)));
        return n > 0 ? static_cast<size_t>(n) : 0;
    }

    size_t Drain(int16_t* out, size_t capacity) override {
        auto* dst = reinterpret_cast<uint8_t*>(out);
        const int n = swr_convert(m_context, &dst, static_cast<int>(capacity), nullptr, 0);
        return n > 0 ? static_cast<size_t>(n) : 0;
    }

    void Reset() override { swr_init(m_context); }

  private:
    SwrContext* m_context;
    uint32_t m_from, m_to;
    size_t m_maxIn;
};

std::unique_ptr<Resampler> CreateSwr(uint32_t fromRate, uint32_t toRate, int channels,
                                     size_t maxInFrames) {
    AVChannelLayout layout;
    av_channel_layout_default(&layout, channels);
    SwrContext* s = nullptr;
    if (swr_alloc_set_opts2(&s, &layout, AV_SAMPLE_FMT_S16, static_cast<int>(toRate), &layout,
                            AV_SAMPLE_FMT_S16, static_cast<int>(fromRate), 0, nullptr) < 0)
        return nullptr;
    // Without interpolation between its 1024 phases the filter would be off by up to half a
    // phase, which costs 25 dB at the top of the band.
    const bool set = av_opt_set_int(s, "filter_size", static_cast<int>(kFilterTaps), 0) >= 0 &&
                     av_opt_set_double(s, "cutoff", kCutoff, 0) >= 0 &&
                     av_opt_set_double(s, "kaiser_beta", kKaiserBeta, 0) >= 0 &&
                     av_opt_set_int(s, "linear_interp", 1, 0) >= 0 &&
                     av_opt_set_sample_fmt(s, "internal_sample_fmt", AV_SAMPLE_FMT_FLTP, 0) >= 0;
    if (!set || swr_init(s) < 0) {
        swr_free(&s);
        return nullptr;
    }
    return std::make_unique<SwrResampler>(s, fromRate, toRate, maxInFrames);
}

}  // namespace

std::unique_ptr<Resampler> Resampler::Create(uint32_t fromRate, uint32_t toRate, int channels,
                                             size_t maxInFrames) {
    auto inRange = [](uint32_t r) { return r >= kMinResampleRate && r <= kMaxResampleRate; };
    if (!inRange(fromRate) || !inRange(toRate) || channels < 1 || channels > 8) return nullptr;
    if (channels <= 2 && toRate / std::gcd(fromRate, toRate) <= kMaxPhases)
        return std::make_unique<PolyphaseResampler>(fromRate, toRate, channels, maxInFrames);
    return CreateSwr(fromRate, toRate, channels, maxInFrames);
}

}  // namespace qor::platform
