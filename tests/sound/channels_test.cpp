// The channel layer on the virtual clock: requests and the commands, fades with their waits, effect
// waits, ducking, sound ends (stale ones too), group switches, voices, lookup order and memory.
#include <string>

#include "sound/sound_commands.h"
#include "sound/sound_system.h"
#include "sound_fixture.h"

namespace qor::test {
namespace {

// Plays sounds through script commands and direct requests on a virtual clock, then checks the
// slots, the remembered names, the script's wait state and the trace. Command fills the argument
// slots and runs them through the registry. Run moves time on, hands queued sound ends to the
// channels and then does the frame step that fades and ducking depend on. Music is in slot 0,
// ambient sound in 1, the voice in 2 and effect n in 3 + n. A higher slot volume is quieter, and
// 100 is silence. The last test needs no fixture: it gives bytes straight to the lip-sync parser.
class Channels : public SoundFixture {
  protected:
    void SetUp() override {
        SoundFixture::SetUp();
        m_sound = std::make_unique<SoundSystem>(P(), m_frame, Dir(), m_host);
        ASSERT_EQ(m_sound->manager.InitSound(), 1);
        // The archives exist even when their files do not: then they have no entries.
        m_sound->UseArchives(m_resources);
        // The commands are bound to the channels inside m_sound, so m_sound has to exist by now.
        RegisterSoundCommands(m_registry, Ch());
    }
    void TearDown() override {
        // The sound system was built on the fixture's platform, so it goes before the base class
        // takes that down.
        m_sound.reset();
        SoundFixture::TearDown();
    }
    SoundChannels& Ch() { return m_sound->channels; }
    SoundManager& Mgr() { return m_sound->manager; }
    // The frame loop's share: sound-end messages, then the sound frame step, every 10 ms.
    void Run(uint32_t ms) {
        // Time passes in whole steps of 10 ms, so Run(15) advances 20 ms. Messages other than
        // sound ends are taken from the queue and dropped.
        for (uint32_t t = 0; t < ms; t += 10) {
            Advance(10);
            // The queue is emptied before the frame step, so the step already sees which sounds
            // have ended at this tick.
            while (auto m = P().queue().Take())
                if (m->msg == platform::Msg::SoundEnd)
                    Ch().OnSoundEnd(static_cast<int>(m->wParam), static_cast<uint32_t>(m->lParam));
            Ch().SoundFrameStep();
        }
    }
    // The length is in sample frames, rate times seconds: 3 seconds at 22050 Hz make 66150 frames,
    // whatever the number of channels.
    void Tone(const std::string& rel, double seconds, int channels = 2, uint32_t rate = 22050) {
        WriteWave(rel, TonePcm(static_cast<size_t>(rate * seconds), channels, rate, 1), channels,
                  rate);
    }
    // Arguments go into slots 0, 1, 2 and so on in the order given, each as a number or a string.
    // A command gets only those passed here, because the slots are cleared first.
    void Command(int id, std::initializer_list<std::variant<int, std::string>> args) {
        ArgumentSlots a;
        a.Clear();
        int k = 0;
        for (const auto& v : args) {
            if (auto* i = std::get_if<int>(&v))
                a.SetInt(k++, *i);
            else
                a.SetString(k++, std::get<std::string>(v));
        }
        // A failed assertion leaves only this helper; the calling test goes on and is still
        // reported as failed.
        ASSERT_TRUE(m_registry.Run(id, a));
    }
    std::string SlotName(int slot) { return std::string(Mgr().Slot(slot).Name()); }
    // Counts over the whole trace since the test began, so an expected count has to include what
    // earlier steps of the same test logged.
    size_t Count(const std::string& text) {
        const std::string t = TraceText();
        size_t n = 0;
        for (size_t at = t.find(text); at != std::string::npos; at = t.find(text, at + 1)) ++n;
        return n;
    }

    FrameControl m_frame;
    FakeSoundHost m_host;
    ResourceState m_resources;
    std::unique_ptr<SoundSystem> m_sound;
    CommandRegistry m_registry;
};

TEST_F(Channels, BgmOnSameNameKeepsPlayingAndAnotherSwitchesAtOnce) {
    Tone("bgm/title.wav", 3, 2, 44100);
    Tone("bgm/scene.wav", 3, 2, 44100);
    Command(cmd::bgmon, {std::string("title"), 0});
    EXPECT_EQ(SlotName(0), "title.wav");
    EXPECT_EQ(Ch().Memory().bgmName, "title.wav");
    EXPECT_EQ(m_host.BgmString(), "title");
    // The slot's name would be the same after a restart, so the generation is what shows whether
    // the sound was started anew.
    const uint32_t g = Mgr().Slot(0).generation;
    Run(500);
    Command(cmd::bgmon, {std::string("title"), 0});
    EXPECT_EQ(Mgr().Slot(0).generation, g) << "not restarted";
    Command(cmd::bgmon, {std::string("scene"), 0});
    EXPECT_EQ(SlotName(0), "scene.wav");
    EXPECT_FALSE(Ch().Fade(0).flag) << "the old music stops without a fade";
    // One start for two requests of the same title, and one stop, which came from the switch to
    // the other music.
    EXPECT_EQ(Count("sound 0 play title.wav"), 1u);
    EXPECT_EQ(Count("sound 0 stop"), 1u);
    // A number in place of a name still reaches the host's variable, whose kind becomes Integer,
    // while the music goes on.
    Command(cmd::bgmon, {77});
    EXPECT_EQ(m_host.BgmKind(), ISoundHost::VarKind::Integer);
    EXPECT_EQ(SlotName(0), "scene.wav") << "a number plays nothing";
}

TEST_F(Channels, BgmOffFadesWithItsWaitOrStopsAtOnce) {
    Tone("bgm/title.wav", 3, 2, 44100);
    m_sound->settings.musicVolume = 20;
    Command(cmd::bgmon, {std::string("title"), 0});
    // The second argument is the fade time in milliseconds, and 0 selects 1200. The first picks
    // the fade (0) or the immediate stop (1).
    Command(cmd::bgmoff, {0, 0});
    EXPECT_EQ(m_frame.waitState, kWaitSoundFade);
    EXPECT_EQ(Ch().Fade(0).duration, 1200);
    Run(600);
    // The fade runs from the set volume 20 up to 100. After 600 of 1200 ms it has covered 40 of
    // the 80 between them, so about 60 is expected.
    EXPECT_NEAR(Mgr().Slot(0).volume, 20 + 80 * 600 / 1200, 2) << "halfway to silence";
    // 1180 ms in all, just short of the end; the 40 ms that follow bring it to 1220 and past it.
    Run(580);
    EXPECT_EQ(m_frame.waitState, kWaitSoundFade) << "the script waits for the whole fade";
    EXPECT_TRUE(Mgr().Slot(0).Active());
    Run(40);
    EXPECT_EQ(m_frame.waitState, 0u);
    EXPECT_FALSE(Mgr().Slot(0).Active());
    EXPECT_EQ(Ch().Memory().bgmName, "");
    EXPECT_EQ(m_host.BgmString(), "");

    // A fade whose wait was replaced meanwhile leaves the new wait alone.
    Command(cmd::bgmon, {std::string("title"), 0});
    Command(cmd::bgmoff, {0, 300});
    // Stands for a script that has moved on to another wait. The end of the fade may clear only
    // the wait it set itself, or the script would run on without its click.
    m_frame.waitState = kWaitLineClick;
    Run(400);
    EXPECT_FALSE(Mgr().Slot(0).Active());
    EXPECT_EQ(m_frame.waitState, kWaitLineClick);

    // The click wait left from the step above is cleared by hand, since the last check expects
    // that an immediate stop sets no wait.
    m_frame.waitState = 0;
    Command(cmd::bgmon, {std::string("title"), 0});
    Command(cmd::bgmoff, {1, 0});
    EXPECT_FALSE(Mgr().Slot(0).Active()) << "immediate";
    EXPECT_EQ(m_frame.waitState, 0u);
}

TEST_F(Channels, SeOnModeOneWaitsOnEffectZero) {
    Tone("se/hit.wav", 0.3);
    Tone("se/amb.wav", 3);
    Command(cmd::seon, {std::string("amb"), 0, 7});
    // Mode 1 ignores the effect number given, here 5: the sound goes to effect 0 and the script
    // waits for it.
    Command(cmd::seon, {std::string("hit"), 1, 5});
    EXPECT_FALSE(Mgr().Slot(3 + 7).Active()) << "all effects stopped first";
    EXPECT_FALSE(Mgr().Slot(3 + 5).Active());
    EXPECT_EQ(SlotName(3), "hit.wav");
    EXPECT_EQ(m_frame.waitState, kWaitEffect);
    // The tone lasts 0.3 s, yet the wait still holds at 900 ms and is gone by 1100 ms. A sound's
    // end is noticed well after its last sample, so tests that wait for one run about 1100 ms.
    Run(900);
    EXPECT_EQ(m_frame.waitState, kWaitEffect);
    Run(200);
    EXPECT_EQ(m_frame.waitState, 0u) << "released when the effect has played";
    EXPECT_FALSE(Mgr().Slot(3).Active());

    // seoff: 16 does nothing, -1 stops them all.
    Command(cmd::seon, {std::string("amb"), 0, 2});
    Command(cmd::seoff, {16});
    // Effect 2 is in slot 5.
    EXPECT_TRUE(Mgr().Slot(5).Active());
    Command(cmd::seoff, {-1});
    EXPECT_FALSE(Mgr().Slot(5).Active());
}

TEST_F(Channels, EffectLoopFollowsTheSharedMode) {
    Tone("se/loop.wav", 0.6);
    Tone("se/once.wav", 0.2);
    // Mode 2 loops only effect 0; the same mode on effect 5 below plays the file once.
    Command(cmd::seon, {std::string("loop"), 2, 0});
    Command(cmd::seon, {std::string("once"), 2, 5});
    EXPECT_EQ(Ch().Memory().seMode, 2);
    Run(3000);
    EXPECT_TRUE(Mgr().Slot(3).Active()) << "effect 0 loops";
    EXPECT_FALSE(Mgr().Slot(8).Active()) << "effect 5 played once";
    // There is one mode for all effects. Mode 0 on effect 4 is remembered as 1, and that also ends
    // the loop of effect 0, because the mode is looked at when a pass ends and not only when the
    // sound starts.
    Command(cmd::seon, {std::string("once"), 0, 4});
    EXPECT_EQ(Ch().Memory().seMode, 1);
    Run(3100);
    EXPECT_FALSE(Mgr().Slot(3).Active()) << "effect 0 ended at the end of its file";
}

TEST_F(Channels, VoiceDucksMusicAndAmbientAndLipSyncFollowsIt) {
    Tone("bgm/title.wav", 4, 2, 44100);
    Tone("se/rain.wav", 4);
    Tone("cv/koh0001.wav", 0.5, 1, 44100);
    // A lip-sync file is 20 bytes of header, then little-endian 32-bit words in pairs of start and
    // end. Here the span 100 to 300 is followed by the end marker, which is kept as a span too,
    // hence two spans below.
    std::vector<uint8_t> cog(20, 0);
    for (uint32_t v : {100u, 300u, 0xFFFFFFFFu, 0xFFFFFFFFu})
        for (int i = 0; i < 4; ++i) cog.push_back(static_cast<uint8_t>(v >> (8 * i)));
    Write("cv/koh0001.cog", cog);
    m_sound->settings.musicVolume = 20;
    m_sound->settings.effectVolume = 40;
    m_host.talkingSprite = true;
    Command(cmd::bgmon, {std::string("title"), 0});
    Command(cmd::envon, {std::string("rain"), 0});
    Command(cmd::cvon, {std::string("koh0001")});
    EXPECT_EQ(m_host.talking, "ko");
    ASSERT_TRUE(Ch().LipSyncRecord().loaded);
    ASSERT_NE(Ch().Current(), nullptr);
    ASSERT_EQ(Ch().Current()->spans.size(), 2u);
    EXPECT_EQ(Ch().Current()->spans[0].end, 300);
    EXPECT_EQ(Ch().Current()->voiceStartMs, P().clock().NowMs());
    EXPECT_EQ(Ch().CurrentVoiceIndex(), 0);
    // Ducking is applied by the frame step, so one step has to pass before the volumes show it.
    Run(10);
    // A voice leaves a quarter of the loudness. Music at 20 is 80 away from silence, so it goes to
    // 100 - 20 = 80; ambient sound at 40 goes to 100 - 15 = 85.
    EXPECT_EQ(Mgr().Slot(0).volume, 100 - 80 / 4);
    EXPECT_EQ(Mgr().Slot(1).volume, 100 - 60 / 4);
    Run(1100);
    EXPECT_FALSE(Mgr().Slot(2).Active());
    EXPECT_EQ(m_host.talking, "") << "the talking animation ends with the voice";
    EXPECT_EQ(Ch().Current(), nullptr);
    EXPECT_EQ(Mgr().Slot(0).volume, 20);
    EXPECT_EQ(Mgr().Slot(1).volume, 40);
}

TEST_F(Channels, VoicesFilteredByGroupAndCharacter) {
    Tone("cv/min01.wav", 0.3, 1, 44100);
    Tone("cv/zz01.wav", 0.3, 1, 44100);
    m_sound->settings.voiceGroups = 2;  // female only
    // A voice that the settings silence still counts as a successful request: the result is 1 and
    // only the slot shows that nothing plays.
    EXPECT_EQ(Ch().SoundRequest("cv", "min01", 1, 0), 1);
    EXPECT_FALSE(Mgr().Slot(2).Active()) << "male voices are off";
    m_sound->settings.characterOn[127] = 0;
    EXPECT_EQ(Ch().SoundRequest("cv", "zz01", 1, 0), 1);
    // A name that matches no known character gets index 127, and the index is set even when that
    // character is switched off.
    EXPECT_EQ(Ch().CurrentVoiceIndex(), 127);
    EXPECT_FALSE(Mgr().Slot(2).Active()) << "the unclassified character is off";
    m_sound->settings.characterOn[127] = 1;
    m_sound->settings.voiceVolume = 20;
    m_sound->settings.characterVolume[127] = 50;
    EXPECT_EQ(Ch().SoundRequest("cv", "zz01", 1, 0), 1);
    // The character's volume scales the distance from the voice volume to silence: 50 percent of
    // the 80 between 20 and 100 gives 60.
    EXPECT_EQ(Mgr().Slot(2).volume, 20 + 80 * 50 / 100);

    // The voice tag of text needs "cv"; the click cuts the voice when asked to.
    EXPECT_EQ(Ch().VoiceFromText("01"), "");
    EXPECT_NE(TraceText().find("box デバッグ|cvコマンドが未使用です。"), std::string::npos);
    // The command sets the prefix that a voice tag is joined to, so "01" becomes "zz01". Without a
    // prefix the tag gives an empty name and a message box.
    Command(cmd::cv, {std::string("zz")});
    EXPECT_EQ(Ch().VoiceFromText("01"), "zz01");
    EXPECT_TRUE(Mgr().Slot(2).Active());
    Ch().VoiceStopOnClick();
    EXPECT_TRUE(Mgr().Slot(2).Active());
    m_sound->settings.stopVoiceOnClick = 1;
    Ch().VoiceStopOnClick();
    EXPECT_FALSE(Mgr().Slot(2).Active());
}

TEST_F(Channels, StaleEndMessageDoesNotRestartANewSound) {
    Tone("bgm/short.wav", 0.2, 2, 44100);
    Tone("bgm/long.wav", 3, 2, 44100);
    Command(cmd::bgmon, {std::string("short"), 1});
    // Advance does not take messages from the queue as Run does, so the end of the short music is
    // delivered only after the long one has started.
    Advance(1050);  // the end message is queued but not handled
    Command(cmd::bgmon, {std::string("long"), 0});
    Run(100);
    EXPECT_EQ(SlotName(0), "long.wav");
    // The long music lasts 3 s and cannot have ended itself within 100 ms, so a second start could
    // only come from the stale message.
    EXPECT_EQ(Count("sound 0 play long.wav"), 1u) << TraceText();
}

TEST_F(Channels, GroupSwitchesRememberAndRestart) {
    Tone("se/rain.wav", 3);
    Tone("bgm/title.wav", 3, 2, 44100);
    // The effects switch covers the ambient channel as well. A request made while it is off is
    // remembered, and switching on starts it within the call, with no frame step.
    Ch().SetEffectsOn(false);
    Command(cmd::envon, {std::string("rain"), 0});
    EXPECT_FALSE(Mgr().Slot(1).Active());
    EXPECT_EQ(Ch().Memory().envName, "rain");
    Ch().SetEffectsOn(true);
    EXPECT_EQ(SlotName(1), "rain.wav");

    Command(cmd::bgmon, {std::string("title"), 0});
    Ch().SetMusicOn(false);
    EXPECT_FALSE(Mgr().Slot(0).Active());
    Ch().SetMusicOn(true);
    EXPECT_EQ(SlotName(0), "title.wav");
}

TEST_F(Channels, SavedChannelsRestartWhatWasPlaying) {
    Tone("bgm/title.wav", 3, 2, 44100);
    Tone("se/rain.wav", 3);
    Command(cmd::bgmon, {std::string("title"), 0});
    Command(cmd::envon, {std::string("rain"), 0});
    const SavedChannels saved = Ch().Save();
    // The mode 0 given to bgmon is remembered as 2.
    EXPECT_EQ(saved.bgmMode, 2);
    EXPECT_STREQ(saved.bgmName.data(), "title.wav");
    Command(cmd::bgmoff, {0, 0});  // a fade in progress when the game is loaded
    Ch().Load(saved);
    // Longer than the 1200 ms fade: had it survived the load, it would have stopped the music and
    // cleared its remembered name by now.
    Run(1500);
    EXPECT_EQ(SlotName(0), "title.wav");
    EXPECT_EQ(SlotName(1), "rain.wav");
    EXPECT_EQ(Ch().Memory().bgmName, "title.wav");
}

TEST_F(Channels, LookupOrderAndNameForms) {
    Tone("se/both.ogg", 0.2);  // not Ogg Vorbis data: if it were chosen the request would fail
    Tone("se/both.wav", 0.2);
    Tone("se/looseonly.wav", 0.2);
    // Loose Ogg Vorbis first: the bogus file is tried and fails to open.
    EXPECT_EQ(Ch().SoundRequest("se", "both", 0, 0), 0);
    EXPECT_NE(TraceText().find("box エラー|PCMデータのオープンに失敗しました。"),
              std::string::npos);
    // A name given with its extension is looked up under that name only.
    EXPECT_EQ(Ch().SoundRequest("se", "both.wav", 0, 0), 1);
    EXPECT_EQ(SlotName(3), "both.wav");
    // The ambient channel looks in the effect folder.
    EXPECT_EQ(Ch().SoundRequest("env", "looseonly", 0, 0), 1);
    EXPECT_EQ(SlotName(1), "looseonly.wav");
    // Too long: the message, then the first eleven characters.
    Tone("se/abcdefghijk.wav", 0.2);
    // The name has twelve characters, one too many. The request still succeeds with the shortened
    // name, on effect 1, which is slot 4.
    EXPECT_EQ(Ch().SoundRequest("se", "abcdefghijkl", 0, 1), 1);
    EXPECT_EQ(SlotName(4), "abcdefghijk.wav");
    EXPECT_NE(TraceText().find("box QOR|ファイル名の指定が長すぎます\\n「 abcdefghijkl 」"),
              std::string::npos);
    // Missing, or leaving the folder.
    for (const char* n : {"nothere", "..\\bgm\\x"}) {
        EXPECT_EQ(Ch().SoundRequest("se", n, 0, 2), 0);
        // The trace is never cleared, but the name is part of the message, so the second pass
        // cannot be satisfied by the box of the first.
        EXPECT_NE(TraceText().find(std::string("box 警告|「 ") + n +
                                   " 」　サウンドファイルオープンに失敗しました。"),
                  std::string::npos)
            << n;
    }
    EXPECT_EQ(Ch().SoundRequest("xx", "both", 0, 0), 0);
    EXPECT_NE(TraceText().find("box デバッグ|サウンドのディレクトリ指定が間違っています。"),
              std::string::npos);
    // While text is skipped effects do not sound, but are remembered.
    m_frame.textAdvanceMode = 4;
    EXPECT_EQ(Ch().SoundRequest("se", "looseonly", 0, 6), 1);
    EXPECT_FALSE(Mgr().Slot(9).Active());
    EXPECT_EQ(Ch().Memory().seName, "looseonly.wav");
}

TEST_F(Channels, ArchivesAfterLooseFilesAndTheVoiceArchivePerVoice) {
    // Builds an archive from the entries in memory and writes it into the test's folder, where
    // OpenArchives finds it.
    auto pack = [&](const std::string& archive, std::vector<qortool::AosInput> entries) {
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(qortool::BuildAos(std::move(entries), archive, bytes, error)) << error;
        Write(archive, bytes);
    };
    const auto music = qortool::EncodeOgg(TonePcm(44100, 2, 44100, 2), 2, 44100);
    const auto voice = qortool::EncodeOgg(TonePcm(20000, 1, 44100, 3), 1, 44100);
    std::vector<uint8_t> cog(20, 0);
    for (uint32_t v : {5u, 50u})
        for (int i = 0; i < 4; ++i) cog.push_back(static_cast<uint8_t>(v >> (8 * i)));
    pack("BGM.AOS", {{"title.ogg", music}, {"theme.ogg", music}});
    pack("CV.AOS", {{"koh0002.ogg", voice}, {"koh0002.cog", cog}});
    Tone("bgm/title.wav", 1, 2, 44100);
    // SetUp handed m_resources over before any archive was written. Opening them now is enough, as
    // lookups go through the same object.
    m_resources.OpenArchives(Dir());
    // The voice archive is not held open like the others; a voice request opens it and the end of
    // the voice closes it.
    ASSERT_EQ(m_resources.voices.load(), nullptr);

    EXPECT_EQ(Ch().SoundRequest("bgm", "title", 0, 0), 1);
    EXPECT_EQ(SlotName(0), "title.wav") << "a loose wave wins over an archive entry";
    EXPECT_EQ(Ch().SoundRequest("bgm", "theme", 0, 0), 1);
    EXPECT_EQ(SlotName(0), "theme.ogg");

    m_host.talkingSprite = true;
    EXPECT_EQ(Ch().SoundRequest("cv", "koh0002", 1, 0), 1);
    EXPECT_EQ(SlotName(2), "koh0002.ogg");
    EXPECT_EQ(m_resources.voices.load(), &m_resources.cvArc) << "opened for the voice";
    ASSERT_NE(Ch().Current(), nullptr);
    // The timing came from the archive beside the voice. Its two words, 5 and 50, make one span,
    // and no marker follows.
    ASSERT_EQ(Ch().Current()->spans.size(), 1u);
    EXPECT_EQ(Ch().Current()->spans[0].start, 5);
    Run(1100);
    EXPECT_FALSE(Mgr().Slot(2).Active());
    EXPECT_EQ(m_resources.voices.load(), nullptr) << "closed when the voice stopped";
    EXPECT_FALSE(m_resources.cvArc.IsOpen());
}

TEST(LipSyncFile, SpansEndAtTheMarkerOrTheLoadedSize) {
    auto file = [](std::initializer_list<uint32_t> words) {
        std::vector<uint8_t> d(20, 0);
        for (uint32_t v : words)
            for (int i = 0; i < 4; ++i) d.push_back(static_cast<uint8_t>(v >> (8 * i)));
        return d;
    };
    // A pair of these words ends the list. It is counted as a span, and the word after it, if
    // there is one, is the tail.
    constexpr uint32_t kEnd = 0xFFFFFFFFu;
    // A file of 20 + 8 + 3 bytes has one whole span, and the three bytes left over are ignored.
    // Ten bytes do not even fill the header and give none. Twenty spans are cut to 16.
    const struct {
        std::vector<uint8_t> data;
        size_t spans;
        // INT32_MAX means that no tail was read, either because there is no marker or because the
        // file stops right after it.
        int32_t tail;
    } cases[] = {
        {file({10, 20, 30, 40}), 2, INT32_MAX},
        {file({10, 20, kEnd, kEnd, 900, 1, 2}), 2, 900},
        {file({10, 20, kEnd, kEnd}), 2, INT32_MAX},           // the tail is not in the file
        {std::vector<uint8_t>(20 + 8 + 3, 1), 1, INT32_MAX},  // a cut span is not read
        {std::vector<uint8_t>(10, 0), 0, INT32_MAX},
        {std::vector<uint8_t>(20 + 8 * 20, 1), 16, INT32_MAX},
    };
    for (const auto& c : cases) {
        const LipSyncTimeline t = ParseLipSync(c.data);
        EXPECT_EQ(t.spans.size(), c.spans) << c.data.size();
        EXPECT_EQ(t.tailMs, c.tail) << c.data.size();
    }
}

}  // namespace
}  // namespace qor::test
