// A headless engine clock, trace and audio output for the sound tests, with the mix captured and
// helpers that write sound files into a temporary game folder.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "qortool/aos_writer.h"
#include "qortool/ogg_encoder.h"
#include "resources/arc.h"
#include "sound/arc_sound_archive.h"
#include "sound/sound_host.h"
#include "sound/sound_manager.h"

namespace qor::test {

// Frame n of an index-coded sound carries n mod this prime (left) and its negation (right).
inline constexpr int kIndexModulus = 32749;

// The modulus lies below 32768, so both a value and its negation fit an int16_t. Frame 40000 gives
// 40000 - 32749 = 7251 on the left and -7251 on the right, so a sample read back from a mix tells
// its frame up to multiples of the modulus.
inline std::vector<int16_t> IndexPcm(size_t frames, int channels) {
    std::vector<int16_t> p(frames * channels);
    for (size_t n = 0; n < frames; ++n) {
        const int16_t v = static_cast<int16_t>(n % kIndexModulus);
        p[n * channels] = v;
        if (channels == 2) p[n * channels + 1] = static_cast<int16_t>(-v);
    }
    return p;
}

// A quiet tone sweep, different for each seed.
inline std::vector<int16_t> TonePcm(size_t frames, int channels, int rate, int seed,
                                    double amplitude = 1200) {
    std::vector<int16_t> p(frames * channels);
    for (size_t n = 0; n < frames; ++n) {
        const double t = static_cast<double>(n) / rate;
        // Because f grows with t and is multiplied by t again below, the phase holds 60·t², so the
        // pitch heard rises by 120 Hz each second, not 60. With seed 1 it starts at 257 Hz and
        // after one second stands at 377 Hz, while f is 317.
        const double f = 220.0 + 37.0 * seed + 60.0 * t;
        // The channel number is added to the phase in radians, so the two sides of a stereo tone
        // differ and swapped or merged channels show up.
        for (int c = 0; c < channels; ++c)
            p[n * channels + c] =
                static_cast<int16_t>(amplitude * std::sin(2 * 3.141592653589793 * f * t + c));
    }
    return p;
}

// The sound layer's surroundings on their own: normal text speed, all text skipped, every line
// new, no talking sprite; "bgm" and "cv" kept here as the script would keep them.
class FakeSoundHost : public ISoundHost {
  public:
    int TextSpeed() override { return 1; }
    bool SkipReadOnly() override { return false; }
    bool CurrentLineIsNew() override { return true; }
    void MarkCurrentLineRead() override { ++linesMarked; }
    bool AnyTalkingSprite() override { return talkingSprite; }
    void StartTalking(std::string_view prefix) override { talking = std::string(prefix); }
    void StopTalking() override { talking.clear(); }
    VarKind BgmKind() override { return m_bgmKind; }
    std::string BgmString() override { return m_bgm; }
    // The kind tells which setter ran last. The string itself outlives a later SetBgmInteger, so
    // look at BgmKind before relying on BgmString.
    void SetBgmString(std::string_view v) override {
        m_bgmKind = VarKind::String;
        m_bgm = std::string(v);
    }
    void SetBgmInteger(int32_t v) override {
        m_bgmKind = VarKind::Integer;
        m_bgmInt = v;
    }
    std::optional<std::string> Cv() override { return m_cv; }
    void SetCv(std::string_view v) override { m_cv = std::string(v); }

    bool talkingSprite = false;
    // The prefix given to the last StartTalking, emptied by StopTalking. An empty prefix therefore
    // looks the same as silence.
    std::string talking;
    int linesMarked = 0;

  private:
    VarKind m_bgmKind = VarKind::Missing;
    std::string m_bgm;
    int32_t m_bgmInt = 0;
    std::optional<std::string> m_cv;
};

// Voice stops that nobody listens to.
struct IgnoredVoiceStops final : IVoiceStopListener {
    void VoiceStopped(bool, bool) override {}
};

class SoundFixture : public ::testing::Test {
  public:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "_" + info->name();
        // Parameterised tests have slashes in their names, which would otherwise turn into nested
        // folders.
        for (char& c : name)
            if (c == '/') c = '_';
        m_dir = std::filesystem::temp_directory_path() /
                ("qor_sound_" + name + "_" + std::to_string(::getpid()));
        // Process ids are reused, so a run that ended without TearDown may have left a folder of
        // this name.
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
        platform::RunOptions o;
        o.headless = true;
        o.traceFile = (m_dir / "trace.txt").string();
        m_platform = platform::CreateHeadlessPlatform(o);
        // The tap holds a bare pointer to the fixture, so the platform must not outlive the mix
        // and its mutex.
        m_platform->audio().SetTap([this](const int16_t* s, uint32_t frames) {
            std::lock_guard lock(m_mixMutex);
            // Samples are interleaved stereo, two per frame: 480 frames append 960 values.
            m_mix.insert(m_mix.end(), s, s + frames * 2);
        });
    }
    void TearDown() override {
        // The platform goes first, while the mix its tap writes to and the folder of its trace
        // file still exist. Left to the destructor, it would go after the mix and the mutex, since
        // members are destroyed in reverse order.
        m_platform.reset();
        std::filesystem::remove_all(m_dir);
    }

    platform::Platform& P() { return *m_platform; }
    std::string Dir() const { return m_dir.string(); }
    void Advance(uint32_t ms) { m_platform->clock().SleepMs(ms); }
    size_t MixedFrames() {
        std::lock_guard lock(m_mixMutex);
        return m_mix.size() / 2;
    }
    // Returns a copy, so a test can examine it without holding the lock.
    std::vector<int16_t> Mix() {
        std::lock_guard lock(m_mixMutex);
        return m_mix;
    }
    std::string TraceText() {
        std::ifstream f(m_dir / "trace.txt");
        return {std::istreambuf_iterator<char>(f), {}};
    }
    std::string Write(const std::string& rel, const std::vector<uint8_t>& bytes) {
        const auto path = m_dir / rel;
        std::filesystem::create_directories(path.parent_path());
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the caller gets the path.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return path.string();
    }
    // Packs the entries into an archive in the game folder and opens it.
    std::unique_ptr<CArc> Pack(const std::string& archiveName,
                               std::vector<qortool::AosInput> entries) {
        std::vector<uint8_t> bytes;
        std::string error;
        // EXPECT rather than ASSERT, because ASSERT needs a function returning void. After a
        // failure the helper carries on and still returns an archive object.
        EXPECT_TRUE(qortool::BuildAos(std::move(entries), archiveName, bytes, error)) << error;
        auto arc = std::make_unique<CArc>();
        EXPECT_EQ(arc->Open(Write(archiveName, bytes), 0), 1);
        return arc;
    }
    std::string WriteWave(const std::string& rel, const std::vector<int16_t>& pcm, int ch,
                          uint32_t rate) {
        return Write(rel, qortool::EncodeWave(pcm, ch, rate));
    }

    std::filesystem::path m_dir;
    std::unique_ptr<platform::Platform> m_platform;
    std::mutex m_mixMutex;
    std::vector<int16_t> m_mix;
};

}  // namespace qor::test
