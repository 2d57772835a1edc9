// The demo game's sounds, packed as the demo build packs them: the title music loops audibly, the
// ambient loop and the effects play, the voiced lines carry their lip-sync timing.
#include <cstdlib>

#include "resources/resource_state.h"
#include "sound/sound_system.h"
#include "sound_fixture.h"

namespace qor::test {
namespace {

class DemoSounds : public SoundFixture {};

TEST_F(DemoSounds, ArchivesPlayAsTheGameUsesThem) {
    const std::string bin = QOR_BINARY_DIR;
    ASSERT_EQ(std::system((bin + "/demo_sound " + Dir() + "/work").c_str()), 0);
    for (const char* group : {"bgm:BGM", "se:SE", "cv:CV"}) {
        const std::string g = group;
        const std::string cmd = bin + "/qortool aos create " + Dir() + "/" +
                                g.substr(g.find(':') + 1) + ".AOS " + Dir() + "/work/" +
                                g.substr(0, g.find(':')) + "/*";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    }
    ResourceState resources;
    resources.OpenArchives(Dir());
    FrameControl frame;
    FakeSoundHost host;
    host.talkingSprite = true;
    SoundSystem sound(P(), frame, Dir(), host);
    sound.UseArchives(resources);
    ASSERT_EQ(sound.manager.InitSound(), 1);

    const size_t at = MixedFrames();
    sound.channels.CmdBgmOn("title", 0);
    ASSERT_EQ(sound.manager.Slot(0).Name(), "title.ogg");
    // Ten seconds, a little more than one pass of the theme: no silent stretch of a tenth of a
    // second anywhere, so the loop joins without a gap.
    for (int i = 0; i < 100; ++i) {
        Advance(100);
        while (auto m = P().queue().Take())
            sound.channels.OnSoundEnd(static_cast<int>(m->wParam),
                                      static_cast<uint32_t>(m->lParam));
        sound.channels.SoundFrameStep();
    }
    const auto mix = Mix();
    ASSERT_GE(mix.size() / 2 - at, 441000u);
    for (size_t block = 0; block < 100; ++block) {
        int peak = 0;
        for (size_t k = (at + block * 4410) * 2; k < (at + (block + 1) * 4410) * 2; ++k)
            peak = std::max(peak, std::abs(static_cast<int>(mix[k])));
        ASSERT_GT(peak, 300) << "silent near " << block * 100 << " ms";
    }

    EXPECT_EQ(sound.channels.SoundRequest("env", "wind", 0, 0), 1);
    for (const char* se : {"click", "select"})
        EXPECT_EQ(sound.channels.SoundRequest("se", se, 0, 1), 1) << se;
    for (const char* cv : {"koh0001", "koh0002", "koh0003"}) {
        EXPECT_EQ(sound.channels.SoundRequest("cv", cv, 1, 0), 1) << cv;
        EXPECT_EQ(sound.manager.Slot(2).Name(), std::string(cv) + ".ogg");
        ASSERT_NE(sound.channels.Current(), nullptr) << cv;
        const LipSyncTimeline& t = *sound.channels.Current();
        EXPECT_GE(t.spans.size(), 3u) << cv;
        EXPECT_EQ(t.spans.back().start, -1) << cv;
        EXPECT_GT(t.tailMs, t.spans[t.spans.size() - 2].end) << cv;
    }
    EXPECT_EQ(TraceText().find(" box "), std::string::npos) << TraceText();
}

}  // namespace
}  // namespace qor::test

namespace qor::test {
namespace {

// The headless runner writes the mix of the whole run as a 44.1 kHz stereo wave file.
TEST_F(DemoSounds, HeadlessRunWritesTheMixForItsWholeLength) {
    const std::string wav = Dir() + "/a.wav";
    const std::string cmd = std::string(QOR_BINARY_DIR) +
                            "/qor --headless --until 2500 --audio-out " + wav + " " + Dir() +
                            " >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream f(wav, std::ios::binary);
    std::vector<uint8_t> h(44);
    f.read(reinterpret_cast<char*>(h.data()), 44);
    ASSERT_TRUE(f);
    auto le = [&](size_t at, int n) {
        uint32_t v = 0;
        for (int i = n - 1; i >= 0; --i) v = v << 8 | h[at + i];
        return v;
    };
    EXPECT_EQ(std::string(h.begin(), h.begin() + 4), "RIFF");
    EXPECT_EQ(std::string(h.begin() + 8, h.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(le(22, 2), 2u);
    EXPECT_EQ(le(24, 4), 44100u);
    EXPECT_EQ(le(34, 2), 16u);
    const uint32_t frames = le(40, 4) / 4;
    EXPECT_GE(frames, 44100u * 25 / 10);  // the run ends at 2.5 s, or a pass later
    EXPECT_LT(frames, 44100u * 26 / 10);
    EXPECT_EQ(le(4, 4), 36 + frames * 4);
    EXPECT_EQ(std::filesystem::file_size(wav), 44 + frames * 4u);
}

}  // namespace
}  // namespace qor::test
