// A scene on the graphics test platform: real screens and primitives, pictures made in memory by
// the test and handed out by name, message boxes kept for inspection.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>

#include "graphics/blend_tables.h"
#include "graphics/blit.h"
#include "graphics/support.h"
#include "scene/scene.h"

namespace qor::test {

// Arguments as a statement would pass them: ints and strings (UTF-8, converted to Shift-JIS).
struct Arg {
    Arg(int v) : isInt(true), i(v) {}
    Arg(const char* s) : isInt(false), s(s) {}
    bool isInt;
    int i = 0;
    std::string s;
};
inline ArgumentSlots Args(std::initializer_list<Arg> list) {
    ArgumentSlots a;
    a.Clear();
    int k = 0;
    for (const Arg& v : list) {
        if (v.isInt)
            a.SetInt(k++, v.i);
        else
            a.SetString(k++, Sjis(v.s));
    }
    return a;
}

// Pixels given as 0xAARRGGBB, stored as the picture's B, G, R, A bytes.
inline std::vector<uint8_t> Bytes(const std::vector<uint32_t>& pixels) {
    std::vector<uint8_t> out(pixels.size() * 4);
    std::memcpy(out.data(), pixels.data(), out.size());
    return out;
}

// A picture of one kind, w x h, every pixel from f(x, y).
inline Picture MakePicture(int kind, int w, int h, std::function<uint32_t(int, int)> f) {
    Picture p;
    p.kind = static_cast<int8_t>(kind);
    p.width = static_cast<int16_t>(w);
    p.height = static_cast<int16_t>(h);
    std::vector<uint32_t> px(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) px[y * w + x] = f(x, y);
    p.pixels = Bytes(px);
    return p;
}
inline Picture Solid(int kind, int w, int h, uint32_t c) {
    return MakePicture(kind, w, h, [c](int, int) { return c; });
}

struct Sequence {
    int repeatType = 0;
    std::vector<uint16_t> steps;
};
// Writes the sequence block (and a cell animation's per-sequence state) as the decoder leaves it.
inline void SetSequences(Picture& p, const std::vector<Sequence>& sequences) {
    p.sequenceBlock.clear();
    p.sequences.clear();
    for (const Sequence& s : sequences) {
        const size_t n = s.steps.size();
        p.sequenceBlock.insert(p.sequenceBlock.end(),
                               {0, uint8_t(s.repeatType), uint8_t(n), uint8_t(n >> 8)});
        for (uint16_t f : s.steps)
            p.sequenceBlock.insert(p.sequenceBlock.end(), {uint8_t(f), uint8_t(f >> 8)});
        if (p.kind == kKindAnimCells)
            p.sequences.push_back({static_cast<int>(n), 0, s.repeatType == 2 ? 0 : 1});
    }
    p.sequenceCount = static_cast<int>(sequences.size());
}

// A stacked animation: frame k is filled with colours[k].
inline Picture Animation(int w, int h, std::vector<uint32_t> colours,
                         const std::vector<Sequence>& sequences) {
    const int frames = static_cast<int>(colours.size());
    Picture p =
        MakePicture(kKindAnimStacked, w, h * frames, [&](int, int y) { return colours[y / h]; });
    p.height = static_cast<int16_t>(h);
    p.frameCount = frames;
    SetSequences(p, sequences);
    return p;
}

// Records what the scene asks of the text layer.
struct TextStub : ISceneText {
    int fontHeight = 16;
    int windowRedraws = 0, playerRedraws = 0;
    bool nameShown = false;
    std::vector<std::string> labels;
    void DrawButtonLabel(const CBuffer&, int x, int y, std::string_view s) override {
        labels.push_back(std::to_string(x) + "," + std::to_string(y) + " " + std::string(s));
    }
    int FontHeight() override { return fontHeight; }
    void RedrawWindowText() override { ++windowRedraws; }
    void RedrawPlayerScreen() override { ++playerRedraws; }
    bool NameShown() override { return nameShown; }
    std::vector<int> cleared;
    void WindowCleared(int index) override { cleared.push_back(index); }
};

// The scene's host as a test sets it up: each answer from a function the test may set, else the
// quiet default (no picture, effects on, nothing pressed, no backlog).
struct FakeSceneHost final : ISceneHost {
    std::function<bool(Picture&, std::string_view, int, bool, bool)> loadPicture;
    std::function<bool(Picture&, std::string_view)> loadPlainPicture;
    std::function<std::string()> saveFolder;
    std::function<bool()> pump;
    std::function<void(bool)> enableSaveLoad;
    std::function<void(std::string_view)> markCgSeen;
    std::function<Point()> mousePosition;
    std::function<bool()> mouseHeld;
    std::function<void()> stopSkipping;
    std::function<int()> random;
    int windowOpacity = 70;
    bool effectsOff = false;
    platform::IClock* clock = nullptr;  // seeds the default random draws

    bool LoadPicture(Picture& pic, std::string_view name, int mode, bool mono,
                     bool expand8) override {
        return loadPicture && loadPicture(pic, name, mode, mono, expand8);
    }
    bool LoadPlainPicture(Picture& pic, std::string_view name) override {
        return loadPlainPicture && loadPlainPicture(pic, name);
    }
    std::string SaveFolder() override { return saveFolder ? saveFolder() : std::string(); }
    int WindowOpacity() override { return windowOpacity; }
    bool EffectsOff() override { return effectsOff; }
    bool Pump() override { return pump && pump(); }
    bool AdvanceInput() override { return false; }
    bool LeavingScenario() override { return false; }
    void EnableSaveLoad(bool on) override {
        if (enableSaveLoad) enableSaveLoad(on);
    }
    void MarkCgSeen(std::string_view name) override {
        if (markCgSeen) markCgSeen(name);
    }
    Point MousePosition() override { return mousePosition ? mousePosition() : Point{-1, -1}; }
    bool MouseHeld() override { return mouseHeld && mouseHeld(); }
    void OpenBacklog() override {}
    void StopSkipping() override {
        if (stopSkipping) stopSkipping();
    }
    int Random() override {
        if (random) return random();
        if (!seeded) {
            state = clock ? clock->NowMs() % 32767 : 0;
            seeded = true;
        }
        state = state * 214013u + 2531011u;
        return static_cast<int>((state >> 16) & 0x7FFF);
    }

  private:
    uint32_t state = 0;
    bool seeded = false;
};

// The scene's effects side: nothing runs unless a test hands over a real effects layer.
struct ForwardedEffects final : ISceneEffects {
    ISceneEffects* to = nullptr;
    bool WaveRunning() override { return to && to->WaveRunning(); }
    void DrawWave(const CBuffer& overlay, const CBuffer& scene, bool advance) override {
        if (to) to->DrawWave(overlay, scene, advance);
    }
    bool ParticlesOn() override { return to && to->ParticlesOn(); }
    void DrawParticles(const CBuffer& target, bool advance) override {
        if (to) to->DrawParticles(target, advance);
    }
};

// No voice plays unless a test hands over a lip-sync source.
struct ForwardedLipSync final : ILipSyncSource {
    ILipSyncSource* to = nullptr;
    const LipSyncTimeline* Current() override { return to ? to->Current() : nullptr; }
};

class SceneTest : public ::testing::Test {
  protected:
    SceneTest() : screens(platform, &vectorFlag) {
        screens.Create();
        division.resize(256 * 256);
        FillDivisionTable(division.data());
        host.clock = &platform.clock();
        host.loadPicture = [this](Picture& pic, std::string_view name, int, bool, bool) {
            auto it = pictures.find(platform::SjisToUtf8(name));
            if (it == pictures.end()) {
                ++missing;
                return false;
            }
            const auto keepName = pic.name;
            static_cast<Picture&>(pic) = it->second;
            pic.name = keepName;
            return true;
        };
        host.pump = [this] {
            clock().SleepMs(1);
            return true;
        };
        scene = std::make_unique<Scene>(
            SceneLinks{platform, screens, frame, ops, division.data(), flags}, host, text,
            effectsSide, lipSync);
        scene->RegisterCommands(registry);
    }

    platform::VirtualClock& clock() {
        return static_cast<platform::VirtualClock&>(platform.clock());
    }
    std::vector<std::string>& boxes() { return platform.boxesRec->shown; }
    // Runs a command as the interpreter would, through the registered handler.
    void Run(int id, std::initializer_list<Arg> a) { ASSERT_TRUE(registry.Run(id, Args(a))); }
    uint32_t At(const CBuffer& b, int x, int y) { return *b.Pixel(x, y) & 0xFFFFFF; }
    SceneTables& t() { return scene->Tables(); }

    int vectorFlag = 1;
    TestPlatform platform;
    VirtualScreens screens;
    std::vector<uint8_t> division;
    FrameControl frame;
    OperationQueue ops;
    SceneFlags flags;
    FakeSceneHost host;
    TextStub text;
    ForwardedEffects effectsSide;
    ForwardedLipSync lipSync;
    std::unique_ptr<Scene> scene;
    CommandRegistry registry;
    std::map<std::string, Picture> pictures;
    int missing = 0;
};

}  // namespace qor::test
