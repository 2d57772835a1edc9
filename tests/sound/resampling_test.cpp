// The slots' rate conversion against exact signals: tones, noise and sweeps at 48 kHz into a
// 44.1 kHz slot and at 44.1 kHz into a 22.05 kHz slot keep what lies below 0.9 of the slot's
// Nyquist frequency 70 dB clean and lose what lies above it by 60 dB; a real 48 kHz file matches a
// reference conversion made here; loops join without a seam.
#include <cmath>
#include <numeric>
#include <random>

#include "sound/decoders.h"
#include "sound_fixture.h"

namespace qor::test {
namespace {

constexpr double kPi = 3.141592653589793;

// A linear sweep over the whole signal; a tone when it starts and ends at one frequency.
struct Sweep {
    double from, to, amplitude, phase;
};

// The sum of the sweeps at `rate`, `frames` frames of a signal `seconds` long; the right channel
// has every phase one radian further on.
std::vector<double> Render(const std::vector<Sweep>& parts, double seconds, uint32_t rate,
                           size_t frames, int channel) {
    std::vector<double> v(frames);
    for (size_t n = 0; n < frames; ++n) {
        const double t = static_cast<double>(n) / rate;
        for (const Sweep& s : parts)
            v[n] += s.amplitude *
                    std::sin(s.phase + channel +
                             2 * kPi * (s.from * t + (s.to - s.from) * t * t / (2 * seconds)));
    }
    return v;
}

std::vector<int16_t> Interleave(const std::vector<double>& left, const std::vector<double>& right,
                                double gain = 1.0) {
    std::vector<int16_t> pcm(left.size() * 2);
    for (size_t n = 0; n < left.size(); ++n) {
        pcm[2 * n] = static_cast<int16_t>(std::clamp(std::lrint(left[n] * gain), -32768L, 32767L));
        pcm[2 * n + 1] =
            static_cast<int16_t>(std::clamp(std::lrint(right[n] * gain), -32768L, 32767L));
    }
    return pcm;
}

std::vector<double> Channel(const std::vector<int16_t>& stereo, int c) {
    std::vector<double> v(stereo.size() / 2);
    for (size_t n = 0; n < v.size(); ++n) v[n] = stereo[2 * n + c];
    return v;
}

// The energy of a over frames [from, to), or of a - b when b is given.
double Energy(const std::vector<double>& a, size_t from, size_t to,
              const std::vector<double>* b = nullptr) {
    double e = 0;
    for (size_t n = from; n < to && n < a.size(); ++n) {
        const double d = a[n] - (b && n < b->size() ? (*b)[n] : 0.0);
        e += d * d;
    }
    return e;
}

double Db(double energyRatio) {
    return 10 * std::log10(energyRatio);
}

// Everything a slot reader gives for a file that does not loop.
std::vector<int16_t> ReadWhole(std::unique_ptr<IDecoder> decoder, SlotFormat format) {
    std::unique_ptr<SlotReader> reader = SlotReader::Open(std::move(decoder), format);
    EXPECT_TRUE(reader);
    std::vector<int16_t> out;
    if (!reader) return out;
    std::vector<int16_t> half(format.HalfSamples());
    for (;;) {
        const size_t n = reader->Read(half.data(), format.HalfFrames(), false);
        out.insert(out.end(), half.begin(), half.begin() + static_cast<ptrdiff_t>(n * 2));
        if (n < format.HalfFrames()) return out;
    }
}

// A reference conversion, slow and exact: a Kaiser-windowed sinc in double precision that passes
// up to passHz within 120 dB and stops from stopHz on by 120 dB (a low-pass when the rates agree).
std::vector<double> ReferenceResample(const std::vector<double>& x, uint32_t from, uint32_t to,
                                      double passHz, double stopHz) {
    const double beta = 0.1102 * (120 - 8.7);
    const double cutoff = (passHz + stopHz) / 2 / from;  // cycles per input frame
    const int half = static_cast<int>(
        std::ceil((120 - 7.95) / (2.285 * 2 * kPi * (stopHz - passHz) / from) / 2));
    // One row of taps for each distinct fraction of an input frame an output frame falls on.
    const uint32_t g = std::gcd(from, to), phases = to / g, step = from / g;
    std::vector<double> taps(static_cast<size_t>(phases) * (2 * half + 1));
    const double i0 = std::cyl_bessel_i(0.0, beta);
    for (uint32_t p = 0; p < phases; ++p)
        for (int k = -half; k <= half; ++k) {
            const double tau = k - static_cast<double>(p) / phases;  // from the output frame
            const double r = tau / (half + 1);
            const double window =
                std::cyl_bessel_i(0.0, beta * std::sqrt(std::max(0.0, 1 - r * r))) / i0;
            const double arg = 2 * kPi * cutoff * tau;
            taps[p * (2 * half + 1) + (k + half)] =
                2 * cutoff * (arg == 0 ? 1.0 : std::sin(arg) / arg) * window;
        }
    const size_t frames = static_cast<size_t>(static_cast<uint64_t>(x.size()) * to / from);
    std::vector<double> y(frames);
    const double* in = x.data();
    const long last = static_cast<long>(x.size()) - 1;
    for (size_t k = 0; k < frames; ++k) {
        const uint64_t pos = k * static_cast<uint64_t>(step);
        const long centre = static_cast<long>(pos / phases);
        const double* row = &taps[(pos % phases) * (2 * half + 1)] + half - centre;
        double acc = 0;
        for (long n = std::max(0L, centre - half), end = std::min(last, centre + half); n <= end;
             ++n)
            acc += in[n] * row[n];
        y[k] = acc;
    }
    return y;
}

struct Conversion {
    uint32_t fileRate;
    int slot;
};

class BandLimits : public SoundFixture, public ::testing::WithParamInterface<Conversion> {
  protected:
    static constexpr double kSeconds = 0.5;
    static constexpr double kEdgeSeconds = 0.02;  // the ends, where a signal starts abruptly

    uint32_t FileRate() const { return GetParam().fileRate; }
    SlotFormat Slot() const { return SlotFormatOf(GetParam().slot); }
    double Nyquist() const { return Slot().rate / 2.0; }
    double PassEdge() const { return 0.9 * Nyquist(); }

    // The converted file of these parts, one channel, frames counted at the slot's rate.
    std::vector<int16_t> Convert(const std::vector<Sweep>& parts, double gain = 1.0) {
        const size_t frames = static_cast<size_t>(kSeconds * FileRate());
        const auto pcm = Interleave(Render(parts, kSeconds, FileRate(), frames, 0),
                                    Render(parts, kSeconds, FileRate(), frames, 1), gain);
        const std::string path = WriteWave("se/signal.wav", pcm, 2, FileRate());
        std::unique_ptr<IDecoder> decoder = OpenWave(*OpenFileWindow(path));
        std::vector<int16_t> out = ReadWhole(std::move(decoder), Slot());
        EXPECT_NEAR(static_cast<double>(out.size() / 2),
                    static_cast<double>(frames) * Slot().rate / FileRate(), 1.0)
            << "the sound keeps its length";
        return out;
    }

    // Parts below the pass edge come out as the same signal at the slot's rate.
    void ExpectKept(const std::string& what, const std::vector<Sweep>& parts) {
        const auto out = Convert(parts);
        const size_t frames = out.size() / 2,
                     edge = static_cast<size_t>(kEdgeSeconds * Slot().rate);
        for (int c = 0; c < 2; ++c) {
            const auto exact = Render(parts, kSeconds, Slot().rate, frames, c);
            const auto got = Channel(out, c);
            const double snr =
                Db(Energy(exact, edge, frames - edge) / Energy(got, edge, frames - edge, &exact));
            EXPECT_GE(snr, 70.0) << what << ", channel " << c;
            std::printf("%u Hz into %u Hz, %s: %.1f dB signal to error\n", FileRate(), Slot().rate,
                        what.c_str(), snr);
        }
    }

    // Parts above the slot's Nyquist frequency are gone, folded nowhere.
    void ExpectRemoved(const std::string& what, const std::vector<Sweep>& parts) {
        const auto out = Convert(parts);
        const size_t frames = out.size() / 2,
                     edge = static_cast<size_t>(kEdgeSeconds * Slot().rate);
        const size_t inFrames = static_cast<size_t>(kSeconds * FileRate());
        const size_t inEdge = static_cast<size_t>(kEdgeSeconds * FileRate());
        for (int c = 0; c < 2; ++c) {
            const auto in = Render(parts, kSeconds, FileRate(), inFrames, c);
            // Energy per frame, as the two rates have different frame counts.
            const double inPower = Energy(in, inEdge, inFrames - inEdge) / (inFrames - 2 * inEdge);
            const double outPower =
                Energy(Channel(out, c), edge, frames - edge) / (frames - 2 * edge);
            EXPECT_LE(Db(outPower / inPower), -60.0) << what << ", channel " << c;
            std::printf("%u Hz into %u Hz, %s above Nyquist: %.1f dB\n", FileRate(), Slot().rate,
                        what.c_str(), Db(outPower / inPower));
        }
    }
};

TEST_P(BandLimits, TonesInsideThePassBandAreKeptAndAboveNyquistRemoved) {
    for (double f : {1000.0, 15000.0}) {
        const std::vector<Sweep> tone{{f, f, 9000, 0}};
        const std::string what = std::to_string(static_cast<int>(f)) + " Hz";
        if (f <= PassEdge())
            ExpectKept(what, tone);
        else
            ExpectRemoved(what, tone);
    }
}

TEST_P(BandLimits, WhiteNoiseKeepsItsPassBandAndLosesWhatLiesAboveNyquist) {
    // Noise as many tones of random frequency and phase, so the exact result is known: those
    // below the pass edge must come out unchanged, those above Nyquist not at all (the narrow
    // band between them is the filter's to shape and is left out).
    std::mt19937 random(7);
    std::uniform_real_distribution<double> frequency(20.0, 0.98 * FileRate() / 2);
    std::uniform_real_distribution<double> phase(0.0, 2 * kPi);
    std::vector<Sweep> below, above;
    const double amplitude = 4500 * std::sqrt(2.0 / 256);  // about -17 dB of full scale
    for (int i = 0; i < 256; ++i) {
        const double f = frequency(random), p = phase(random);
        if (f <= PassEdge()) below.push_back({f, f, amplitude, p});
        if (f >= Nyquist()) above.push_back({f, f, amplitude, p});
    }
    ExpectKept("noise", below);
    ExpectRemoved("noise", above);
}

TEST_P(BandLimits, SweepKeepsItsPassBandAndLosesWhatLiesAboveNyquist) {
    ExpectKept("sweep", {{20, PassEdge(), 9000, 0}});
    ExpectRemoved("sweep", {{Nyquist(), 0.98 * FileRate() / 2, 9000, 0}});
}

INSTANTIATE_TEST_SUITE_P(SlotRates, BandLimits,
                         ::testing::Values(Conversion{48000, kSlotBgm},
                                           Conversion{44100, kSlotFirstEffect},
                                           // a ratio of thousands of phases
                                           Conversion{44056, kSlotFirstEffect}),
                         [](const auto& info) {
                             return std::to_string(info.param.fileRate) + "_into_slot_" +
                                    std::to_string(info.param.slot);
                         });

class Resampling : public SoundFixture {};

TEST_F(Resampling, LoopAtAnotherRateJoinsWithoutASeam) {
    // Exactly 500 periods of 1 kHz at 48 kHz: played in a loop, the 44.1 kHz slot must hear one
    // unbroken tone across every join.
    const std::vector<Sweep> tone{{1000, 1000, 9000, 0}};
    const size_t frames = 24000;
    const auto pcm =
        Interleave(Render(tone, 0.5, 48000, frames, 0), Render(tone, 0.5, 48000, frames, 1));
    const std::string path = WriteWave("bgm/loop.wav", pcm, 2, 48000);
    const SlotFormat f = SlotFormatOf(kSlotBgm);
    std::unique_ptr<SlotReader> reader = SlotReader::Open(OpenWave(*OpenFileWindow(path)), f);
    ASSERT_TRUE(reader);
    std::vector<int16_t> out(f.HalfSamples() * 3);
    for (int h = 0; h < 3; ++h)
        ASSERT_EQ(reader->Read(out.data() + h * f.HalfSamples(), f.HalfFrames(), true),
                  f.HalfFrames());
    const size_t edge = 882;  // the very start, where the tone begins abruptly
    for (int c = 0; c < 2; ++c) {
        const auto exact = Render(tone, 0.5, f.rate, out.size() / 2, c);
        const auto got = Channel(out, c);
        EXPECT_GE(Db(Energy(exact, edge, got.size()) / Energy(got, edge, got.size(), &exact)), 70.0)
            << "channel " << c;
    }
}

TEST_F(Resampling, RealFortyEightKilohertzFileMatchesAReferenceConversion) {
    const std::string alarm = "/usr/share/sounds/freedesktop/stereo/alarm-clock-elapsed.oga";
    if (!std::filesystem::exists(alarm))
        GTEST_SKIP() << alarm << " is missing: scripts/setup-deps installs it with the package "
                     << "sound-theme-freedesktop";
    auto open = [&] { return OpenOgg(*OpenFileWindow(alarm)).decoder; };
    std::vector<int16_t> decoded;
    {
        std::unique_ptr<IDecoder> d = open();
        ASSERT_EQ(d->Rate(), 48000u);
        ASSERT_EQ(d->Channels(), 2);
        std::vector<int16_t> piece(4096 * 2);
        while (const size_t n = d->Read(piece.data(), 4096))
            decoded.insert(decoded.end(), piece.begin(),
                           piece.begin() + static_cast<ptrdiff_t>(n * 2));
    }
    for (int slot : {kSlotBgm, kSlotFirstEffect}) {
        const SlotFormat f = SlotFormatOf(slot);
        const double nyquist = f.rate / 2.0;
        const auto out = ReadWhole(open(), f);
        const size_t edge = f.rate / 50;
        std::vector<double> high[2];
        for (int c = 0; c < 2; ++c) {
            const auto x = Channel(decoded, c);
            const auto ref = ReferenceResample(x, 48000, f.rate, 0.95 * nyquist, nyquist);
            ASSERT_NEAR(static_cast<double>(out.size() / 2), static_cast<double>(ref.size()), 1.0);
            const auto got = Channel(out, c);
            // The error below the pass edge: what differs, with the band where the two filters
            // roll off differently cut away.
            std::vector<double> diff(ref.size());
            for (size_t n = 0; n < ref.size(); ++n) diff[n] = got[n] - ref[n];
            const auto passError =
                ReferenceResample(diff, f.rate, f.rate, 0.85 * nyquist, 0.9 * nyquist);
            const size_t end = ref.size() - edge;
            const double snr = Db(Energy(ref, edge, end) / Energy(passError, edge, end));
            const double level = Db(Energy(got, edge, end) / Energy(ref, edge, end));
            EXPECT_GE(snr, 70.0) << "slot " << slot << ", channel " << c;
            EXPECT_NEAR(level, 0.0, 0.05) << "slot " << slot << ", channel " << c;
            std::printf("alarm into %u Hz, channel %d: %.1f dB signal to error, level %+.3f dB\n",
                        f.rate, c, snr, level);
            // What the file holds above the slot's Nyquist frequency, on its own.
            const auto low = ReferenceResample(x, 48000, 48000, nyquist, 1.1 * nyquist);
            high[c].resize(x.size());
            for (size_t n = 0; n < x.size(); ++n) high[c][n] = x[n] - low[n];
        }
        const double highShare =
            Db(Energy(high[0], 0, high[0].size()) / Energy(Channel(decoded, 0), 0, high[0].size()));
        if (highShare < -90) {
            std::printf("alarm into %u Hz: nothing above Nyquist (%.1f dB) to fold\n", f.rate,
                        highShare);
            continue;
        }
        // Made loud enough that the file's own quantisation cannot mask the check.
        const double gain = 4500 / std::sqrt(Energy(high[0], 0, high[0].size()) / high[0].size());
        const std::string path =
            WriteWave("se/high.wav", Interleave(high[0], high[1], gain), 2, 48000);
        const auto highOut = ReadWhole(OpenWave(*OpenFileWindow(path)), f);
        for (int c = 0; c < 2; ++c) {
            const size_t inEdge = 48000 / 50, outFrames = highOut.size() / 2;
            const double inPower = Energy(high[c], inEdge, high[c].size() - inEdge) * gain * gain /
                                   (high[c].size() - 2 * inEdge);
            const double outPower =
                Energy(Channel(highOut, c), edge, outFrames - edge) / (outFrames - 2 * edge);
            EXPECT_LE(Db(outPower / inPower), -60.0) << "slot " << slot << ", channel " << c;
            std::printf("alarm into %u Hz, channel %d, above Nyquist: %.1f dB\n", f.rate, c,
                        Db(outPower / inPower));
        }
    }
}

}  // namespace
}  // namespace qor::test
