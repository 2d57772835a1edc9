// Mixing of the stream buffers: cursors, linear interpolation to 44.1 kHz, gain ramps,
// notifications.
#include "sound/mixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "sound/volume.h"

namespace qor {

namespace {
// The largest block mixed in one go; the output's requests are cut into blocks of this size.
constexpr uint32_t kMaxBlockFrames = 4096;
}  // namespace

float GainOfHundredthsDb(int32_t level) {
    if (level <= kVolumeMinHundredthsDb) return 0.0f;
    if (level >= 0) return 1.0f;
    return static_cast<float>(std::pow(10.0, level / 2000.0));
}

SlotFormat SlotFormatOf(int slot) {
    if (slot == 0) return {44100, 2};
    if (slot == 2) return {44100, 1};
    return {22050, 2};
}

void StreamBuffer::Create(SlotFormat format) {
    m_format = format;
    m_data.assign(static_cast<size_t>(format.HalfSamples()) * 2, 0);
    m_step = (static_cast<uint64_t>(format.rate) << 32) / platform::kAudioRate;
}

std::span<int16_t> StreamBuffer::Half(int h) {
    return {m_data.data() + static_cast<size_t>(h) * m_format.HalfSamples(),
            m_format.HalfSamples()};
}

void StreamBuffer::Play() {
    {
        std::lock_guard lock(m_control);
        m_pos = 0;
        m_gain = GainOfHundredthsDb(m_level.load());
        m_playing.store(true, std::memory_order_release);
    }
    Raise(kEventCursorAtStart);
}

void StreamBuffer::Stop() {
    std::lock_guard lock(m_control);
    m_playing.store(false, std::memory_order_release);
}

void StreamBuffer::Zero() {
    std::lock_guard lock(m_control);
    std::fill(m_data.begin(), m_data.end(), int16_t{0});
    Commit();
}

void StreamBuffer::SetLevel(int32_t hundredthsDb) {
    m_level.store(hundredthsDb);
}

uint32_t StreamBuffer::WaitEvents() {
    uint32_t v;
    while ((v = m_events.load()) == 0) m_events.wait(0);
    return v;
}

uint32_t StreamBuffer::TakeEvents(uint32_t& raisedSeen) {
    // The count is read first: every raise it includes has already set its bit.
    raisedSeen = m_raised.load();
    return m_events.exchange(0);
}

void StreamBuffer::Raise(uint32_t bits) {
    m_events.fetch_or(bits);
    m_raised.fetch_add(1);
    m_events.notify_one();
}

void StreamBuffer::ClearEvents() {
    const uint32_t raised = m_raised.load();
    m_events.fetch_and(kEventQuit);
    Handled(raised);
}

void StreamBuffer::Handled(uint32_t upTo) {
    m_handled.store(upTo);
    m_handled.notify_all();
}

void StreamBuffer::WaitHandled() {
    for (;;) {
        const uint32_t h = m_handled.load();
        if (h == m_raised.load()) return;
        m_handled.wait(h);
    }
}

namespace {

#if defined(__SSE2__)
// The vector paths handle two output frames at once, four lanes of left and right. Each lane does
// what the scalar code does for its sample, in the same order, so the sums are the same bits.

// Gains of the next two output frames, each twice: g0 + dg * k, k counted as floats.
struct PairGains {
    PairGains(float g0, float dg, uint32_t k)
        : k(_mm_setr_ps(static_cast<float>(k), static_cast<float>(k), static_cast<float>(k + 1),
                        static_cast<float>(k + 1))),
          g0(_mm_set1_ps(g0)),
          dg(_mm_set1_ps(dg)) {}
    __m128 Next() {
        const __m128 g = _mm_add_ps(g0, _mm_mul_ps(dg, k));
        k = _mm_add_ps(k, _mm_set1_ps(2.0f));
        return g;
    }
    __m128 k, g0, dg;
};

// Four 16-bit samples as floats.
inline __m128 FourSamples(__m128i lo16) {
    return _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpacklo_epi16(lo16, lo16), 16));
}

inline void AddScaled(float* out, __m128 samples, __m128 gains) {
    _mm_storeu_ps(out, _mm_add_ps(_mm_loadu_ps(out), _mm_mul_ps(samples, gains)));
}

inline __m128i Load64(const int16_t* p) {
    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
}

inline __m128i Load32(const int16_t* p) {
    int32_t v;
    std::memcpy(&v, p, sizeof v);
    return _mm_cvtsi32_si128(v);
}
#endif

// Adds n output frames from pos on, none of which reads past the buffer's last frame. Exact runs
// (slot at the output rate) copy samples; the others interpolate linearly.
template <int Ch, bool Exact>
void MixRun(const int16_t* d, uint64_t pos, uint64_t step, uint32_t n, float g0, float dg,
            float* out) {
    uint32_t k = 0;
#if defined(__SSE2__)
    if constexpr (Exact) {
        // One frame per step: the frames are consecutive.
        const int16_t* f = d + (pos >> 32) * Ch;
        PairGains gains(g0, dg, 0);
        for (; k + 1 < n; k += 2, f += 2 * Ch) {
            const __m128i pair = Ch == 2 ? Load64(f) : _mm_unpacklo_epi16(Load32(f), Load32(f));
            AddScaled(out + 2 * k, FourSamples(pair), gains.Next());
        }
        pos += k * step;
    }
#endif
    for (; k < n; ++k, pos += step) {
        const size_t idx = static_cast<size_t>(pos >> 32);
        const float g = g0 + dg * static_cast<float>(k);
        float l, r;
        if constexpr (Exact) {
            l = d[idx * Ch];
            r = d[idx * Ch + Ch - 1];
        } else {
            const float frac = static_cast<float>(pos & 0xFFFFFFFFu) * (1.0f / 4294967296.0f);
            const float al = d[idx * Ch], bl = d[(idx + 1) * Ch];
            const float ar = d[idx * Ch + Ch - 1], br = d[(idx + 1) * Ch + Ch - 1];
            l = al + (bl - al) * frac;
            r = ar + (br - ar) * frac;
        }
        out[2 * k] += l * g;
        out[2 * k + 1] += r * g;
    }
}

// The same for a slot at half the output rate (22.05 kHz): every frame gives two output frames,
// itself and the midpoint to the next, so no per-frame position arithmetic is needed.
template <int Ch>
void MixRunHalfRate(const int16_t* d, uint64_t pos, uint32_t n, float g0, float dg, float* out) {
    uint32_t k = 0;
    size_t idx = static_cast<size_t>(pos >> 32);
    auto put = [&](uint32_t at, float l, float r) {
        const float g = g0 + dg * static_cast<float>(at);
        out[2 * at] += l * g;
        out[2 * at + 1] += r * g;
    };
    auto mid = [&](size_t i, int c) { return (d[i * Ch + c] + d[(i + 1) * Ch + c]) * 0.5f; };
    if (pos & 0xFFFFFFFFu) {  // starts between two frames
        put(k++, mid(idx, 0), mid(idx, Ch - 1));
        ++idx;
    }
#if defined(__SSE2__)
    if constexpr (Ch == 2) {
        PairGains gains(g0, dg, k);
        for (; k + 1 < n; k += 2, ++idx) {
            // This frame and the next: l r l' r'; then l r and the midpoints.
            const __m128 f = FourSamples(Load64(d + idx * 2));
            const __m128 sums = _mm_add_ps(f, _mm_shuffle_ps(f, f, _MM_SHUFFLE(1, 0, 3, 2)));
            const __m128 mids = _mm_mul_ps(sums, _mm_set1_ps(0.5f));
            AddScaled(out + 2 * k, _mm_shuffle_ps(f, mids, _MM_SHUFFLE(1, 0, 1, 0)), gains.Next());
        }
    }
#endif
    for (; k + 1 < n; k += 2, ++idx) {
        put(k, d[idx * Ch], d[idx * Ch + Ch - 1]);
        put(k + 1, mid(idx, 0), mid(idx, Ch - 1));
    }
    if (k < n) put(k, d[idx * Ch], d[idx * Ch + Ch - 1]);
}

// The accumulated mix as 16-bit samples, clamped and rounded to nearest.
void ToSamples(const float* acc, size_t n, int16_t* out) {
    size_t i = 0;
#if defined(__SSE2__)
    const __m128 lo = _mm_set1_ps(-32768.0f), hi = _mm_set1_ps(32767.0f);
    for (; i + 8 <= n; i += 8) {
        const __m128 a = _mm_min_ps(_mm_max_ps(_mm_loadu_ps(acc + i), lo), hi);
        const __m128 b = _mm_min_ps(_mm_max_ps(_mm_loadu_ps(acc + i + 4), lo), hi);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                         _mm_packs_epi32(_mm_cvtps_epi32(a), _mm_cvtps_epi32(b)));
    }
#endif
    for (; i < n; ++i)
        out[i] = static_cast<int16_t>(std::lrint(std::clamp(acc[i], -32768.0f, 32767.0f)));
}

}  // namespace

void StreamBuffer::MixInto(float* out, uint32_t frames) {
    std::unique_lock lock(m_control, std::try_to_lock);
    if (!lock.owns_lock() || !m_playing.load(std::memory_order_relaxed)) return;
    m_published.load(std::memory_order_acquire);  // the feeder's writes so far are visible

    const uint32_t half = m_format.HalfFrames();
    const uint64_t total = static_cast<uint64_t>(half) * 2;
    const uint64_t wrap = total << 32;
    const float target = GainOfHundredthsDb(m_level.load(std::memory_order_relaxed));
    const float from = m_gain;
    const float dg = (target - from) / static_cast<float>(frames);
    const int16_t* d = m_data.data();
    const int ch = m_format.channels;
    const bool exact = m_step == (uint64_t{1} << 32);
    const bool halfRate = m_step == (uint64_t{1} << 31);
    uint32_t raise = 0;
    uint64_t pos = m_pos;
    for (uint32_t i = 0; i < frames;) {
        const uint64_t idx = pos >> 32;
        const float g = from + dg * static_cast<float>(i + 1);
        if (idx == total - 1) {
            // The last frame interpolates towards the first.
            const float frac = static_cast<float>(pos & 0xFFFFFFFFu) * (1.0f / 4294967296.0f);
            for (int c = 0; c < 2; ++c) {
                const int cc = ch == 1 ? 0 : c;
                const float a = d[idx * ch + cc], b = d[cc];
                out[2 * i + c] += (a + (b - a) * frac) * g;
            }
            ++i;
            pos += m_step;
            if (pos >= wrap) {
                pos -= wrap;
                raise |= kEventCursorAtStart;
            }
            continue;
        }
        // A run up to the middle or up to the last frame.
        const uint64_t limit = idx < half ? half : total - 1;
        const uint64_t left = ((limit << 32) - pos + m_step - 1) / m_step;
        const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(frames - i, left));
        float* o = out + 2 * i;
        if (ch == 1) {
            if (exact)
                MixRun<1, true>(d, pos, m_step, n, g, dg, o);
            else if (halfRate)
                MixRunHalfRate<1>(d, pos, n, g, dg, o);
            else
                MixRun<1, false>(d, pos, m_step, n, g, dg, o);
        } else {
            if (exact)
                MixRun<2, true>(d, pos, m_step, n, g, dg, o);
            else if (halfRate)
                MixRunHalfRate<2>(d, pos, n, g, dg, o);
            else
                MixRun<2, false>(d, pos, m_step, n, g, dg, o);
        }
        pos += n * m_step;
        i += n;
        if (idx < half && (pos >> 32) >= half) raise |= kEventCursorAtMiddle;
    }
    m_pos = pos;
    m_gain = target;
    lock.unlock();
    if (raise) Raise(raise);
}

Mixer::Mixer() : m_acc(static_cast<size_t>(kMaxBlockFrames) * 2) {
    for (int i = 0; i < kSlotCount; ++i) m_buffers[i].Create(SlotFormatOf(i));
}

void Mixer::Mix(int16_t* stereo, uint32_t frames) {
    while (frames) {
        const uint32_t n = std::min(frames, kMaxBlockFrames);
        std::fill_n(m_acc.data(), n * 2, 0.0f);
        for (StreamBuffer& b : m_buffers) b.MixInto(m_acc.data(), n);
        ToSamples(m_acc.data(), n * 2, stereo);
        stereo += n * 2;
        frames -= n;
    }
}

void Mixer::Settle() {
    for (StreamBuffer& b : m_buffers) b.WaitHandled();
}

}  // namespace qor
