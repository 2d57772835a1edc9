// CPU cost of one second of audio with all nineteen slots streaming Ogg Vorbis: the feeders'
// decoding with conversion to the slot formats, and the mixer's pass over the nineteen buffers.
// Side by side: every file at its slot's rate; half the slots (music and voice among them) with
// 48 kHz files through the band-limited resampler; the same through the linear interpolation the
// slots used before. Target for each sum: under 3% of one core, 30 ms per second.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "qortool/ogg_encoder.h"
#include "sound/decoders.h"
#include "sound/mixer.h"
#include "sound/volume.h"

namespace {

std::vector<int16_t> Tone(size_t frames, int channels, int rate, int seed) {
    std::vector<int16_t> p(frames * channels);
    for (size_t n = 0; n < frames; ++n)
        for (int c = 0; c < channels; ++c)
            p[n * channels + c] = static_cast<int16_t>(
                3000 * std::sin(2 * 3.14159265 * (200.0 + 31 * seed + c) * n / rate));
    return p;
}

// An in-memory file is not needed: the decoders read a window of a real file, so the bench writes
// one per slot.
std::string WriteTemp(int i, const std::vector<uint8_t>& bytes) {
    const std::string path = "/tmp/qor-bench-sound-" + std::to_string(i) + ".ogg";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return path;
}

void SetCorePercent(benchmark::State& state) {
    // One iteration is one second of audio.
    state.counters["core_percent"] =
        benchmark::Counter(0.01 * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_MixNineteenSlotsOneSecond(benchmark::State& state) {
    qor::Mixer mixer;
    for (int i = 0; i < qor::kSlotCount; ++i) {
        qor::StreamBuffer& b = mixer.Buffer(i);
        for (int h = 0; h < 2; ++h) {
            auto half = b.Half(h);
            for (size_t k = 0; k < half.size(); ++k)
                half[k] = static_cast<int16_t>((k * 37 + i) & 0x3FF);
        }
        b.SetLevel(qor::ToDeviceVolume(i * 3));
        b.Play();
    }
    // Blocks of the device's size, as the callback asks for them.
    std::vector<int16_t> out(1024 * 2);
    for (auto _ : state) {
        for (uint32_t done = 0; done < 44100; done += 1024) mixer.Mix(out.data(), 1024);
        benchmark::DoNotOptimize(out.data());
    }
    SetCorePercent(state);
}
BENCHMARK(BM_MixNineteenSlotsOneSecond)->Unit(benchmark::kMillisecond);

// The conversion the slots did before the resampler, kept as the reference: channels as the slot
// reader converts them, then linear interpolation between neighbouring frames.
class LinearReader {
  public:
    LinearReader(std::unique_ptr<qor::IDecoder> decoder, qor::SlotFormat format)
        : m_decoder(std::move(decoder)),
          m_format(format),
          m_native(kPiece * m_decoder->Channels()),
          m_conv((kPiece + 2) * format.channels),
          m_step((static_cast<uint64_t>(m_decoder->Rate()) << 32) / format.rate) {}

    size_t Read(int16_t* dst, size_t frames, bool loop) {
        const int dc = m_format.channels;
        size_t done = 0;
        while (done < frames) {
            size_t idx = static_cast<size_t>(m_pos >> 32);
            if (idx + 1 >= m_convFrames) {
                if (!m_ended) {
                    const size_t keep = m_convFrames > idx ? m_convFrames - idx : 0;
                    std::memmove(m_conv.data(), m_conv.data() + idx * dc, keep * dc * 2);
                    m_pos -= static_cast<uint64_t>(idx) << 32;
                    const size_t n = Fill(keep);
                    m_convFrames = keep + n;
                    if (n == 0) m_ended = true;
                    continue;
                }
                if (idx >= m_convFrames) {
                    if (!loop || !m_decoder->Rewind()) break;
                    m_convFrames = 0;
                    m_pos = 0;
                    m_ended = false;
                    continue;
                }
            }
            const size_t next = std::min(idx + 1, m_convFrames - 1);
            const int64_t frac = static_cast<int64_t>(m_pos & 0xFFFFFFFFu);
            for (int c = 0; c < dc; ++c) {
                const int64_t a = m_conv[idx * dc + c], b = m_conv[next * dc + c];
                dst[done * dc + c] = static_cast<int16_t>(a + (((b - a) * frac) >> 32));
            }
            ++done;
            m_pos += m_step;
        }
        return done;
    }

  private:
    static constexpr size_t kPiece = 2048;
    size_t Fill(size_t keep) {
        const int dc = m_format.channels, sc = m_decoder->Channels();
        const size_t n = m_decoder->Read(m_native.data(), kPiece);
        int16_t* out = m_conv.data() + keep * dc;
        for (size_t i = 0; i < n; ++i) {
            const int16_t* f = &m_native[i * sc];
            if (dc == 2) {
                out[2 * i] = f[0];
                out[2 * i + 1] = f[sc > 1];
            } else {
                out[i] = sc == 1 ? f[0] : static_cast<int16_t>((f[0] + f[1]) / 2);
            }
        }
        return n;
    }

    std::unique_ptr<qor::IDecoder> m_decoder;
    qor::SlotFormat m_format;
    std::vector<int16_t> m_native, m_conv;
    size_t m_convFrames = 0;
    uint64_t m_pos = 0, m_step;
    bool m_ended = false;
};

enum Sources { kAtSlotRates, kHalfAt48kHz, kHalfAt48kHzLinear };

// Decode, conversion and mix of one second: each feeder refills one half of its slot's buffer
// from its looping file, then the mixer plays the second.
template <Sources kSources>
void BM_NineteenSlotsOneSecond(benchmark::State& state) {
    qor::Mixer mixer;
    std::vector<std::unique_ptr<qor::SlotReader>> readers;
    std::vector<std::unique_ptr<LinearReader>> linear;
    for (int i = 0; i < qor::kSlotCount; ++i) {
        const qor::SlotFormat f = qor::SlotFormatOf(i);
        const int rate = kSources != kAtSlotRates && i % 2 == 0 ? 48000 : static_cast<int>(f.rate);
        // 2.7 s each, so the refills also rewind.
        const auto ogg = qortool::EncodeOgg(Tone(rate * 27 / 10, f.channels, rate, i), f.channels,
                                            static_cast<uint32_t>(rate), 0.4f, i + 1);
        auto w = qor::OpenFileWindow(WriteTemp(i, ogg));
        if (kSources == kHalfAt48kHzLinear)
            linear.push_back(std::make_unique<LinearReader>(qor::OpenOgg(*w).decoder, f));
        else
            readers.push_back(qor::SlotReader::Open(qor::OpenOgg(*w).decoder, f));
        mixer.Buffer(i).Play();
    }
    std::vector<int16_t> out(1024 * 2);
    int h = 0;
    for (auto _ : state) {
        for (int i = 0; i < qor::kSlotCount; ++i) {
            std::span<int16_t> half = mixer.Buffer(i).Half(h);
            const size_t frames = qor::SlotFormatOf(i).HalfFrames();
            if (kSources == kHalfAt48kHzLinear)
                linear[i]->Read(half.data(), frames, true);
            else
                readers[i]->Read(half.data(), frames, true);
            mixer.Buffer(i).Commit();
        }
        h ^= 1;
        for (uint32_t done = 0; done < 44100; done += 1024) mixer.Mix(out.data(), 1024);
        benchmark::DoNotOptimize(out.data());
    }
    SetCorePercent(state);
}
BENCHMARK(BM_NineteenSlotsOneSecond<kAtSlotRates>)
    ->Name("BM_NineteenSlotsOneSecond/at_slot_rates")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NineteenSlotsOneSecond<kHalfAt48kHz>)
    ->Name("BM_NineteenSlotsOneSecond/half_at_48kHz")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NineteenSlotsOneSecond<kHalfAt48kHzLinear>)
    ->Name("BM_NineteenSlotsOneSecond/half_at_48kHz_linear")
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
