// The slots on the mixer: the volume curve, the half-buffer refill with end messages and loops,
// Ogg Vorbis against a reference decode, conversion, concurrent readers and shutdown.
#include <vorbis/vorbisfile.h>

#include <thread>

#include "platform/text_codec.h"
#include "sound/sound_manager.h"
#include "sound/volume.h"
#include "sound_fixture.h"

namespace qor::test {
namespace {

// The expected levels follow -0.3 * v * v in hundredths of a decibel: 50 gives -750 and 99 gives
// -2940.3, cut to -2940. The value 100 leaves the curve, which would give -3000, and drops to
// -10000.
TEST(VolumeCurve, HundredthsOfDecibelPerValue) {
    const struct {
        int v, level;
    } cases[] = {{0, 0}, {10, -30}, {50, -750}, {99, -2940}, {100, -10000}};
    for (auto c : cases) EXPECT_EQ(ToDeviceVolume(c.v), c.level) << c.v;
    // The bottom level must be exact silence, where the plain formula 10^(-10000 / 2000) would
    // still leave 0.00001. At -600 the same formula gives 10^-0.3, about 0.501.
    EXPECT_EQ(GainOfHundredthsDb(-10000), 0.0f);
    EXPECT_NEAR(GainOfHundredthsDb(-600), 0.501f, 0.001f);
}

// The reference decode of a whole Ogg Vorbis file.
std::vector<int16_t> DecodeAll(const std::vector<uint8_t>& ogg, int& channels) {
    // With a null data source, the bytes passed as initial data are the whole stream, so
    // vorbisfile reads it front to back without seeking. If opening fails, the result is empty and
    // `channels` keeps the caller's value.
    OggVorbis_File vf;
    std::vector<int16_t> out;
    if (ov_open_callbacks(nullptr, &vf, reinterpret_cast<const char*>(ogg.data()),
                          static_cast<long>(ogg.size()), OV_CALLBACKS_NOCLOSE) < 0)
        return out;
    channels = ov_info(&vf, -1)->channels;
    char buf[8192];
    int link;
    long n;
    // The arguments 0, 2, 1 ask for little-endian, 16-bit, signed samples. `n` counts bytes, not
    // samples, hence the cast of `buf + n` for the end of the range. Zero at the end of the stream
    // and a negative error code both stop the loop.
    while ((n = ov_read(&vf, buf, sizeof buf, 0, 2, 1, &link)) > 0)
        out.insert(out.end(), reinterpret_cast<int16_t*>(buf), reinterpret_cast<int16_t*>(buf + n));
    ov_clear(&vf);
    return out;
}

class Slots : public SoundFixture {
  protected:
    void SetUp() override {
        SoundFixture::SetUp();
        m_manager = std::make_unique<SoundManager>(P(), m_settings, m_voiceStops);
        // The manager is handed the address of each loop mode, so a test changes a slot's looping
        // by writing `m_loop[slot]` before it plays, with no further call.
        for (int i = 0; i < kSlotCount; ++i) m_manager->SetLoopMode(i, &m_loop[i]);
        ASSERT_EQ(m_manager->InitSound(), 1);
    }
    void TearDown() override {
        // The manager was built on P(), so it has to go before the base fixture takes its own
        // state down.
        m_manager.reset();
        SoundFixture::TearDown();
    }
    int Play(const std::string& name, const std::string& path, int slot) {
        return m_manager->PlaySlot({name, path, nullptr}, slot);
    }
    // The output frame of a slot frame: slots at 22.05 kHz take two output frames per frame.
    static size_t OutputStep(int slot) { return 44100 / SlotFormatOf(slot).rate; }

    SoundSettings m_settings;
    IgnoredVoiceStops m_voiceStops;
    // Zero plays a sound once, and the looping tests write 2. Declared before `m_manager`, so the
    // values the manager points to outlive it.
    std::array<std::atomic<int32_t>, kSlotCount> m_loop{};
    std::unique_ptr<SoundManager> m_manager;
};

class HalfBuffers : public Slots, public ::testing::WithParamInterface<int> {};

// The 0.4 s sound is shorter than one half-buffer of about a second, and the rest of that half is
// silence. The end message is therefore due when the half is over, between 990 and 1010 ms, and
// not when the last sample has sounded.
TEST_P(HalfBuffers, OneShotEndsWhenItsHalfHasPlayed) {
    const int slot = GetParam();
    const SlotFormat f = SlotFormatOf(slot);
    const size_t frames = f.rate * 4 / 10;  // 0.4 s
    const std::string path =
        WriteWave("se/one.wav", IndexPcm(frames, f.channels), f.channels, f.rate);
    // Mix() returns all output since the start, so the frame count taken just before Play is where
    // this sound's frame 0 lands.
    const size_t at = MixedFrames();
    ASSERT_EQ(Play("one.wav", path, slot), 1);
    // The end message carries the generation in lParam, which ties it to this one playback and not
    // to another sound in the same slot.
    const uint32_t generation = m_manager->Slot(slot).generation;
    Advance(990);
    EXPECT_FALSE(P().queue().Take()) << "no end before the half has played";
    Advance(20);
    auto m = P().queue().Take();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->msg, platform::Msg::SoundEnd);
    EXPECT_EQ(m->wParam, static_cast<uintptr_t>(slot));
    EXPECT_EQ(static_cast<uint32_t>(m->lParam), generation);
    Advance(1500);
    EXPECT_FALSE(P().queue().Take()) << "the end is posted once";

    const auto mix = Mix();
    const size_t step = OutputStep(slot);
    for (size_t n = 0; n < frames; ++n) {
        const int16_t v = static_cast<int16_t>(n % kIndexModulus);
        // Each source frame holds its own index, so a dropped, repeated or shifted frame shows up
        // as a wrong value. A mono slot must give the same value on both sides, while a stereo one
        // has the negated index on the right.
        ASSERT_EQ(mix[(at + n * step) * 2], v) << "frame " << n;
        ASSERT_EQ(mix[(at + n * step) * 2 + 1], f.channels == 2 ? -v : v) << "frame " << n;
    }
    // Silence is checked from the first output frame after the sound's span. At 22.05 kHz, 8820
    // slot frames cover 17640 output frames, and the in-between frame 17639 is left to the
    // converter.
    for (size_t k = (at + frames * step) * 2; k < mix.size(); ++k) ASSERT_EQ(mix[k], 0) << k;
}

TEST_P(HalfBuffers, LoopsRepeatTheWholeSoundSeamlessly) {
    const int slot = GetParam();
    const SlotFormat f = SlotFormatOf(slot);
    m_loop[slot] = 2;
    // 0.37 s is shorter than a half-buffer, so a single refill has to wrap more than once. 1.3 s
    // is longer, so its joins fall at varying places within the halves.
    for (double seconds : {0.37, 1.3}) {
        const size_t len = static_cast<size_t>(f.rate * seconds);
        const std::string path =
            WriteWave("se/loop.wav", IndexPcm(len, f.channels), f.channels, f.rate);
        const size_t at = MixedFrames();
        ASSERT_EQ(Play("loop.wav", path, slot), 1);
        Advance(3600);
        EXPECT_FALSE(P().queue().Take()) << "a loop never ends";
        const auto mix = Mix();
        const size_t step = OutputStep(slot);
        for (size_t n = 0; (at + n * step) < mix.size() / 2 && n < f.rate * 3u; ++n) {
            // The first modulo finds the position inside the sound, the second the value stored
            // there, so the count must restart at 0 on every join.
            const int16_t v = static_cast<int16_t>((n % len) % kIndexModulus);
            ASSERT_EQ(mix[(at + n * step) * 2], v) << seconds << " s, frame " << n;
        }
        // The next pass plays the same name again, and a slot refuses a name it is already
        // playing.
        m_manager->StopSlot(slot);
    }
}

// The parameter is the slot number: 0 is the music, 3 the first effect and 2 the voice.
INSTANTIATE_TEST_SUITE_P(MusicEffectVoice, HalfBuffers, ::testing::Values(0, 3, 2));

TEST_F(Slots, OggLoopEqualsTheReferenceDecodeRepeated) {
    const auto ogg = qortool::EncodeOgg(TonePcm(57000, 2, 44100, 1), 2, 44100);
    const std::string path = Write("bgm/theme.ogg", ogg);
    int ch = 0;
    // Vorbis is lossy, so the expected samples come from decoding the same bytes and not from the
    // tone that was encoded.
    const auto ref = DecodeAll(ogg, ch);
    ASSERT_EQ(ch, 2);
    const size_t len = ref.size() / 2;
    m_loop[0] = 2;
    const size_t at = MixedFrames();
    ASSERT_EQ(Play("theme.ogg", path, 0), 1);
    Advance(4000);
    const auto mix = Mix();
    // 3.9 s are 171990 frames. With a loop of 57000 frames the joins fall at 57000, 114000 and
    // 171000, so three of them are compared sample for sample.
    for (size_t n = 0; n < 44100 * 39 / 10; ++n)
        for (int c = 0; c < 2; ++c)
            ASSERT_EQ(mix[(at + n) * 2 + c], ref[(n % len) * 2 + c]) << "frame " << n;
}

TEST_F(Slots, OtherRatesAndChannelCountsAreConverted) {
    // 0.5 s each; every one must sound for about half a second and then end.
    const struct {
        int channels;
        uint32_t rate;
        int slot;
    } cases[] = {{1, 11025, 0}, {6, 96000, 0}, {2, 48000, 2}, {1, 44100, 3}, {8, 192000, 3}};
    for (auto c : cases) {
        const std::string path = WriteWave(
            "se/odd.wav", TonePcm(c.rate / 2, c.channels, c.rate, 3, 8000), c.channels, c.rate);
        const size_t at = MixedFrames();
        ASSERT_EQ(Play("odd.wav", path, c.slot), 1) << c.channels << "ch " << c.rate;
        Advance(1100);
        auto m = P().queue().Take();
        ASSERT_TRUE(m) << "the sound ends: " << c.channels << "ch " << c.rate;
        const auto mix = Mix();
        // The last non-zero sample marks where the sound ends, counted in output frames from its
        // start. Half a second is 22050 of them whatever the file's rate, and the tolerance of 100
        // leaves room for the conversion's tail.
        size_t last = 0;
        for (size_t k = at * 2; k < mix.size(); ++k)
            if (mix[k] != 0) last = k / 2 - at;
        EXPECT_NEAR(static_cast<double>(last), 22050.0, 100.0) << c.channels << "ch " << c.rate;
        m_manager->StopSlot(c.slot);
    }
}

TEST_F(Slots, PlaySlotRefusesNamesItCannotPlay) {
    const std::string path = WriteWave("se/x.wav", IndexPcm(100, 2), 2, 22050);
    // The path leads to a good wave file in both calls, so it is the name's extension alone that
    // gets them refused.
    EXPECT_EQ(Play("noextension", path, 3), 0);
    EXPECT_EQ(Play("tune.mp3", path, 3), 0);
    Write("se/bad.ogg", {'n', 'o', 't', ' ', 'o', 'g', 'g'});
    EXPECT_EQ(Play("bad.ogg", Dir() + "/se/bad.ogg", 3), 0);
    Write("se/bad.wav", {'R', 'I', 'F', 'F', 0, 0, 0, 0});
    EXPECT_EQ(Play("bad.wav", Dir() + "/se/bad.wav", 3), 0);
    EXPECT_FALSE(m_manager->Slot(3).Active());
    const std::string t = TraceText();
    EXPECT_NE(t.find("box デバッグ|不正なBGMが指定されました。"), std::string::npos) << t;
    EXPECT_NE(
        t.find("box デバッグ|指定サウンドファイル：" + Dir() + "/se/x.wav は不正なファイルです。"),
        std::string::npos)
        << t;
    EXPECT_NE(t.find("box エラー|PCMデータのオープンに失敗しました。"), std::string::npos) << t;
    // A refused sound must not leave a play line in the trace either.
    EXPECT_EQ(t.find("sound 3 play"), std::string::npos) << t;

    ASSERT_EQ(Play("x.wav", path, 3), 1);
    EXPECT_EQ(Play("x.wav", path, 3), 0) << "the same name already plays";
    // With a working device, stopping an idle slot counts as success and returns 1; without a
    // device the same call returns 0.
    EXPECT_EQ(m_manager->StopSlot(4), 1) << "an idle slot stops at once";
}

TEST_F(Slots, PlayStopRoundsWhileTheMixerRuns) {
    const std::string a = WriteWave("se/a.wav", TonePcm(30000, 2, 22050, 1), 2, 22050);
    const std::string b =
        Write("se/b.ogg", qortool::EncodeOgg(TonePcm(30000, 2, 22050, 2), 2, 22050));
    m_loop[3] = 2;
    std::atomic<bool> done{false};
    std::thread mixer([&] {
        while (!done) Advance(1);
    });
    for (int round = 0; round < 1000; ++round) {
        // Slots 3 to 6 take turns. A slot is revisited after four rounds, so with the same parity:
        // slot 3 starts b.ogg while a.wav from its last visit may still be playing. That covers
        // replacing a live sound as well as starting after a stop, and never asks for the name
        // already playing.
        const int slot = 3 + round % 4;
        ASSERT_EQ(Play(round % 2 ? "a.wav" : "b.ogg", round % 2 ? a : b, slot), 1);
        m_manager->StopSlot(slot);
        ASSERT_EQ(Play(round % 2 ? "b.ogg" : "a.wav", round % 2 ? b : a, slot), 1);
        // One-shot sounds that finish meanwhile post end messages, which are drained here so that
        // they do not pile up over the rounds.
        while (P().queue().Take()) {
        }
    }
    done = true;
    mixer.join();
    // Only this thread advances the mixer from here on. Slot 3 loops, so something must still be
    // heard even if the one-shot sounds in slots 4 to 6 have ended.
    const size_t at = MixedFrames();
    Advance(300);
    const auto mix = Mix();
    EXPECT_TRUE(std::any_of(mix.begin() + static_cast<ptrdiff_t>(at * 2), mix.end(),
                            [](int16_t s) { return s != 0; }));
}

TEST_F(Slots, ShutdownWithEverySlotPlaying) {
    const std::string path =
        Write("se/t.ogg", qortool::EncodeOgg(TonePcm(30000, 2, 22050, 4), 2, 22050));
    for (int i = 0; i < kSlotCount; ++i) {
        m_loop[i] = 2;
        ASSERT_EQ(Play("t.ogg", path, i), 1);
    }
    // This takes the looping slots past several half-buffers, so the release meets slots that have
    // already been refilled and not just started.
    Advance(2500);
    m_manager->ReleaseSound();
    EXPECT_FALSE(m_manager->Available());
    EXPECT_EQ(m_manager->PlaySlot({"t.ogg", path, nullptr}, 0), 0);
}

}  // namespace
}  // namespace qor::test

namespace qor::test {
namespace {

// A platform whose audio device cannot be opened, answering and recording its message boxes.
class NoDevicePlatform : public platform::Platform {
  public:
    NoDevicePlatform() : Platform({}) {
        m_clock = std::make_unique<platform::VirtualClock>();
        m_trace = std::make_unique<platform::Trace>(*m_clock, "");
        // Boxes keeps a reference to `shown`, which is already constructed when this body runs.
        // `shown` is destroyed before the inherited `m_boxes`, so no box may be shown during
        // destruction.
        m_boxes = std::make_unique<Boxes>(shown);
        m_audio = std::make_unique<NoDevice>();
    }
    std::vector<std::string> shown;

  private:
    struct Boxes : platform::IMessageBoxes {
        explicit Boxes(std::vector<std::string>& s) : shown(s) {}
        platform::BoxAnswer Show(std::string_view caption, std::string_view text,
                                 platform::BoxButtons, platform::BoxIcon) override {
            // Captions and texts arrive in Shift-JIS and are converted so that they compare equal
            // to the UTF-8 literals in the test. Answering at once keeps the caller from waiting.
            shown.push_back(platform::SjisToUtf8(caption) + "|" + platform::SjisToUtf8(text));
            return platform::BoxAnswer::Ok;
        }
        std::vector<std::string>& shown;
    };
    struct NoDevice : platform::IAudioOutput {
        bool Open(platform::IAudioSource&) override { return false; }
        void Close() override {}
    };
};

TEST(NoSoundDevice, WarnsOnceAndEverySlotOperationReturnsAtOnce) {
    NoDevicePlatform p;
    SoundSettings settings;
    IgnoredVoiceStops voiceStops;
    SoundManager manager(p, settings, voiceStops);
    EXPECT_EQ(manager.InitSound(), 0);
    EXPECT_EQ(p.shown, std::vector<std::string>{"警告|DirectSoundが使用できません。"});
    EXPECT_FALSE(manager.Available());
    EXPECT_EQ(manager.PlaySlot({"a.wav", "/nonexistent/a.wav", nullptr}, 0), 0);
    EXPECT_EQ(manager.StopSlot(0), 0);
    EXPECT_EQ(manager.SetSlotVolume(50, 0), 0);
    // The count is still one after the play, stop and volume calls, so none of them repeats the
    // warning from InitSound.
    EXPECT_EQ(p.shown.size(), 1u);
}

TEST_F(Slots, ArchiveEntryPlaysAsTheLooseFile) {
    const auto ogg = qortool::EncodeOgg(TonePcm(40000, 2, 44100, 5), 2, 44100);
    const std::string loose = Write("bgm/tune.ogg", ogg);
    auto carc = Pack("BGM.AOS", {{"other.ogg", {1, 2, 3}}, {"tune.ogg", ogg}});
    ArcSoundArchive arc(*carc);
    // Confirms that the entry does not start at the beginning of the archive, so a reader that
    // ignored the offset could not pass.
    ASSERT_GT(
        carc->DataStart() + carc->EntryAt(static_cast<uint32_t>(carc->Find("tune.ogg"))).offset,
        0u);

    std::vector<int16_t> heard[2];
    for (int pass = 0; pass < 2; ++pass) {
        const size_t at = MixedFrames();
        ASSERT_EQ(
            m_manager->PlaySlot(
                pass ? SoundFile{"tune.ogg", {}, &arc} : SoundFile{"tune.ogg", loose, nullptr}, 0),
            1);
        Advance(1500);
        const auto mix = Mix();
        // 60000 frames take in the whole tune of 40000 and the silence after it, so reading past
        // the entry's end into other archive data would also show as a difference.
        heard[pass].assign(mix.begin() + static_cast<ptrdiff_t>(at * 2),
                           mix.begin() + static_cast<ptrdiff_t>((at + 60000) * 2));
        m_manager->StopSlot(0);
    }
    EXPECT_EQ(heard[0], heard[1]);
    // Two silent passes would compare equal as well, so the sound must really have been heard.
    EXPECT_TRUE(std::any_of(heard[0].begin(), heard[0].end(), [](int16_t s) { return s != 0; }));
}

TEST_F(Slots, SeventeenSlotsReadOneArchiveAtOnce) {
    // Ambient and all sixteen effects stream from one file at the same time; the even output
    // frames of 22.05 kHz slots are their frames unchanged, so the mix must be the plain sum.
    std::vector<std::vector<uint8_t>> oggs;
    std::vector<std::vector<int16_t>> refs;
    for (int i = 0; i < 17; ++i) {
        oggs.push_back(
            qortool::EncodeOgg(TonePcm(50000, 2, 22050, i, 1200), 2, 22050, 0.3f, i + 1));
        int ch = 0;
        refs.push_back(DecodeAll(oggs.back(), ch));
    }
    std::vector<qortool::AosInput> entries;
    for (int i = 0; i < 17; ++i) entries.push_back({"e" + std::to_string(i) + ".ogg", oggs[i]});
    auto carc = Pack("SE.AOS", std::move(entries));
    ArcSoundArchive arc(*carc);
    // Taken once for all slots: nothing advances the mixer between the plays, so all seventeen
    // sounds start on the same output frame.
    const size_t at = MixedFrames();
    // Entry 0 goes to slot 1 and entries 1 to 16 go to slots 3 to 18, leaving out the voice slot
    // 2.
    for (int i = 0; i < 17; ++i)
        ASSERT_EQ(
            m_manager->PlaySlot({"e" + std::to_string(i) + ".ogg", {}, &arc}, i == 0 ? 1 : i + 2),
            1);
    Advance(2600);
    const auto mix = Mix();
    for (size_t n = 0; n < 50000; ++n)
        for (int c = 0; c < 2; ++c) {
            int sum = 0;
            // A reference that is shorter than 50000 frames adds silence after its end. The sum is
            // built in int and clamped only once at the end, as clamping after each slot could
            // give another result.
            for (const auto& r : refs) sum += n * 2 + c < r.size() ? r[n * 2 + c] : 0;
            ASSERT_EQ(mix[(at + 2 * n) * 2 + c], std::clamp(sum, -32768, 32767)) << "frame " << n;
        }
}

}  // namespace
}  // namespace qor::test
