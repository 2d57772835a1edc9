// CPU cost of one second of audio with all nineteen slots streaming Ogg Vorbis, in two parts that
// add up: the mixer's pass over the nineteen buffers, and the nineteen feeders' decoding with
// conversion to the slot formats. Target for the sum: under 3% of one core, 30 ms per second.
#include <benchmark/benchmark.h>

#include <cmath>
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
    state.counters["core_percent"] =
        benchmark::Counter(0.01 * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_MixNineteenSlotsOneSecond)->Unit(benchmark::kMillisecond);

void BM_DecodeNineteenSlotsOneSecond(benchmark::State& state) {
    std::vector<std::unique_ptr<qor::SlotReader>> readers;
    std::vector<std::vector<int16_t>> halves;
    for (int i = 0; i < qor::kSlotCount; ++i) {
        const qor::SlotFormat f = qor::SlotFormatOf(i);
        // 2.7 s each, so the refills also rewind.
        const auto ogg = qortool::EncodeOgg(Tone(f.rate * 27 / 10, f.channels, f.rate, i),
                                            f.channels, f.rate, 0.4f, i + 1);
        auto w = qor::OpenFileWindow(WriteTemp(i, ogg));
        readers.push_back(std::make_unique<qor::SlotReader>(qor::OpenOgg(*w).decoder, f));
        halves.emplace_back(f.HalfSamples());
    }
    for (auto _ : state) {
        for (int i = 0; i < qor::kSlotCount; ++i) {
            const size_t frames = qor::SlotFormatOf(i).HalfFrames();
            size_t got = readers[i]->Read(halves[i].data(), frames);
            if (got < frames) {
                readers[i]->Rewind();
                readers[i]->Read(halves[i].data() + got * qor::SlotFormatOf(i).channels,
                                 frames - got);
            }
            benchmark::DoNotOptimize(halves[i].data());
        }
    }
    state.counters["core_percent"] =
        benchmark::Counter(0.01 * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DecodeNineteenSlotsOneSecond)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
