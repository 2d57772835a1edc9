// demo_sound DIR: synthesises the demo game's music, ambient loop, effects and the voiced lines of
// Koharu, encodes them as Ogg Vorbis and writes them into DIR/bgm, DIR/se and DIR/cv, the voices
// with their lip-sync companions; scripts/build-demo packs each folder into its archive.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "qortool/ogg_encoder.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

double Midi(int note) {
    return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

// Stereo float buffer helpers.
struct Track {
    int rate, channels;
    std::vector<float> s;
    Track(int r, int ch, double seconds)
        : rate(r), channels(ch), s(static_cast<size_t>(r * seconds) * ch, 0.0f) {}
    size_t Frames() const { return s.size() / channels; }
    // A plucked, softly decaying tone with a few harmonics.
    void Note(double at, double len, double freq, double amp, double pan = 0.5,
              double bright = 0.5) {
        const size_t a = static_cast<size_t>(at * rate), n = static_cast<size_t>(len * rate);
        for (size_t i = 0; i < n && a + i < Frames(); ++i) {
            const double t = static_cast<double>(i) / rate;
            const double env = std::min(1.0, t * 200) * std::exp(-3.0 * t / len);
            double v = 0;
            for (int h = 1; h <= 4; ++h)
                v += std::pow(bright, h - 1) * std::sin(2 * kPi * freq * h * t) / h;
            v *= amp * env;
            if (channels == 1)
                s[a + i] += static_cast<float>(v);
            else {
                s[(a + i) * 2] += static_cast<float>(v * (1 - pan));
                s[(a + i) * 2 + 1] += static_cast<float>(v * pan);
            }
        }
    }
    std::vector<int16_t> Pcm() const {
        std::vector<int16_t> p(s.size());
        for (size_t i = 0; i < s.size(); ++i)
            p[i] = static_cast<int16_t>(std::lround(std::clamp(s[i], -1.0f, 1.0f) * 32000));
        return p;
    }
};

// A loop of chords with an arpeggio and a melody on top; `scale` picks the mood.
Track Theme(const std::vector<std::vector<int>>& chords, const std::vector<int>& melody,
            double beat, double melodyAmp) {
    const double bar = beat * 4;
    Track t(44100, 2, bar * chords.size());
    for (size_t c = 0; c < chords.size(); ++c) {
        const double at = c * bar;
        for (int note : chords[c]) t.Note(at, bar * 1.1, Midi(note - 12), 0.10, 0.4, 0.3);
        for (int k = 0; k < 8; ++k)
            t.Note(at + k * beat / 2, beat, Midi(chords[c][k % chords[c].size()] + (k / 4) * 12),
                   0.08, 0.3 + 0.4 * (k % 2), 0.5);
    }
    for (size_t m = 0; m < melody.size(); ++m)
        if (melody[m] > 0) t.Note(m * beat, beat * 1.8, Midi(melody[m]), melodyAmp, 0.55, 0.35);
    return t;
}

// Winter wind: low-passed noise whose strength swells and falls.
Track Wind(double seconds) {
    Track t(22050, 2, seconds);
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(-1, 1);
    float lp[2] = {0, 0};
    for (size_t i = 0; i < t.Frames(); ++i) {
        const double x = static_cast<double>(i) / t.rate;
        const float swell = static_cast<float>(0.6 + 0.4 * std::sin(2 * kPi * x / seconds * 2));
        for (int c = 0; c < 2; ++c) {
            lp[c] += 0.05f * (u(rng) - lp[c]);
            t.s[i * 2 + c] = 0.9f * swell * lp[c];
        }
    }
    // Fade the seam so the loop wraps without a click.
    const size_t fade = 2205;
    for (size_t i = 0; i < fade; ++i)
        for (int c = 0; c < 2; ++c) {
            const float w = static_cast<float>(i) / fade;
            t.s[i * 2 + c] = t.s[i * 2 + c] * w + t.s[(t.Frames() - fade + i) * 2 + c] * (1 - w);
        }
    t.s.resize((t.Frames() - fade) * 2);
    return t;
}

Track Blip(double f0, double f1, double len) {
    Track t(22050, 2, len);
    double phase = 0;
    for (size_t i = 0; i < t.Frames(); ++i) {
        const double x = static_cast<double>(i) / t.Frames();
        phase += 2 * kPi * (f0 + (f1 - f0) * x) / t.rate;
        const float v =
            static_cast<float>(0.5 * std::sin(phase) * std::exp(-4 * x) * std::min(1.0, x * 80));
        t.s[i * 2] = t.s[i * 2 + 1] = v;
    }
    return t;
}

// A voiced line: syllables of a pitched buzz through two formants, and the spans where the mouth
// moves. Returns the track; `spans` receives start and end in milliseconds.
Track Voice(int seed, int syllables, std::vector<std::pair<uint32_t, uint32_t>>& spans) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(0, 1);
    std::vector<std::pair<double, double>> sy;
    double at = 0.15;
    for (int k = 0; k < syllables; ++k) {
        const double len = 0.09 + 0.06 * u(rng);
        sy.emplace_back(at, len);
        at += len + (k % 5 == 4 ? 0.2 : 0.02);
    }
    Track t(44100, 1, at + 0.3);
    for (const auto& [start, len] : sy) {
        const double f0 = 230 + 40 * u(rng), fa = 500 + 400 * u(rng), fb = 1400 + 900 * u(rng);
        const size_t a = static_cast<size_t>(start * t.rate), n = static_cast<size_t>(len * t.rate);
        for (size_t i = 0; i < n; ++i) {
            const double x = static_cast<double>(i) / n, tt = static_cast<double>(i) / t.rate;
            const double env = std::sin(kPi * x);
            double v = 0;
            for (int h = 1; h <= 12; ++h) {
                const double fh = f0 * (1 - 0.1 * x) * h;
                const double g = std::exp(-std::pow((fh - fa) / 250, 2)) +
                                 0.5 * std::exp(-std::pow((fh - fb) / 400, 2));
                v += g * std::sin(2 * kPi * fh * tt);
            }
            t.s[a + i] += static_cast<float>(0.3 * env * v);
        }
        const uint32_t from = static_cast<uint32_t>(start * 1000);
        const uint32_t to = static_cast<uint32_t>((start + len) * 1000);
        // Syllables close together are one movement of the mouth; the file holds at most 16.
        if (!spans.empty() && from - spans.back().second < 60)
            spans.back().second = to;
        else if (spans.size() < 16)
            spans.emplace_back(from, to);
    }
    return t;
}

// The spans, the end marker and behind it the tail time: the voice's length, after which the
// mouth would move again (the voice has ended by then, which stops it).
std::vector<uint8_t> Cog(const std::vector<std::pair<uint32_t, uint32_t>>& spans,
                         uint32_t lengthMs) {
    std::vector<uint8_t> d(20, 0);
    auto put = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) d.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    for (const auto& [a, b] : spans) put(a), put(b);
    if (spans.size() < 16) put(0xFFFFFFFFu), put(0xFFFFFFFFu), put(lengthMs);
    return d;
}

std::vector<uint8_t> Ogg(const Track& t, int serial) {
    return qortool::EncodeOgg(t.Pcm(), t.channels, t.rate, 0.3f, serial);
}

bool WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
    if (!f) std::fprintf(stderr, "demo_sound: cannot write %s\n", path.c_str());
    return static_cast<bool>(f);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: demo_sound DIR\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    // C major, calm: the title theme. A minor, slower: the scene theme.
    const Track title =
        Theme({{60, 64, 67}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62}},
              {76, 0, 74, 72, 74, 0, 76, 79, 81, 0, 79, 76, 74, 72, 74, 0}, 0.5, 0.16);
    const Track scene =
        Theme({{57, 60, 64}, {53, 57, 60}, {48, 52, 55}, {52, 55, 59}},
              {69, 0, 72, 0, 71, 69, 0, 67, 65, 0, 64, 0, 62, 64, 0, 0}, 0.65, 0.12);
    bool ok = WriteFile(dir / "bgm" / "title.ogg", Ogg(title, 1)) &&
              WriteFile(dir / "bgm" / "scene.ogg", Ogg(scene, 2)) &&
              WriteFile(dir / "se" / "wind.ogg", Ogg(Wind(6.0), 3)) &&
              WriteFile(dir / "se" / "click.ogg", Ogg(Blip(1200, 900, 0.08), 4)) &&
              WriteFile(dir / "se" / "select.ogg", Ogg(Blip(600, 1500, 0.25), 5));
    // Koharu's three lines at the station, by their morae.
    const int morae[] = {14, 19, 16};
    for (int k = 1; ok && k <= 3; ++k) {
        std::vector<std::pair<uint32_t, uint32_t>> spans;
        const Track v = Voice(k, morae[k - 1], spans);
        char name[16];
        std::snprintf(name, sizeof name, "koh%04d", k);
        ok = WriteFile(dir / "cv" / (std::string(name) + ".ogg"), Ogg(v, 10 + k)) &&
             WriteFile(dir / "cv" / (std::string(name) + ".cog"),
                       Cog(spans, static_cast<uint32_t>(v.Frames() * 1000 / v.rate)));
    }
    return ok ? 0 : 1;
}
