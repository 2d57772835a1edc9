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
#include "scene/scene.h"
#include "graphics/support.h"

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
        if (v.isInt) a.SetInt(k++, v.i);
        else a.SetString(k++, Sjis(v.s));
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
        for (uint16_t f : s.steps) p.sequenceBlock.insert(p.sequenceBlock.end(), {uint8_t(f), uint8_t(f >> 8)});
        if (p.kind == kKindAnimCells)
            p.sequences.push_back({static_cast<int>(n), 0, s.repeatType == 2 ? 0 : 1});
    }
    p.sequenceCount = static_cast<int>(sequences.size());
}

// A stacked animation: frame k is filled with colours[k].
inline Picture Animation(int w, int h, std::vector<uint32_t> colours,
                         const std::vector<Sequence>& sequences) {
    const int frames = static_cast<int>(colours.size());
    Picture p = MakePicture(kKindAnimStacked, w, h * frames,
                            [&](int, int y) { return colours[y / h]; });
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

class SceneTest : public ::testing::Test {
protected:
    SceneTest() : screens(platform, &vectorFlag) {
        screens.Create();
        division.resize(256 * 256);
        FillDivisionTable(division.data());
        SceneLinks l;
        l.platform = &platform;
        l.screens = &screens;
        l.frame = &frame;
        l.ops = &ops;
        l.division = division.data();
        l.scenePending = &scenePending;
        l.faded = &faded;
        l.textAdvanceMode = &advanceMode;
        scene = std::make_unique<Scene>(l);
        SceneHost& h = scene->Host();
        h.loadPicture = [this](Picture& pic, std::string_view name, int, bool, bool) {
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
        h.pump = [this] {
            clock().SleepMs(1);
            return true;
        };
        h.windowOpacity = [] { return 70; };
        scene->RegisterCommands(registry);
        scene->SetText(&text);
    }

    platform::VirtualClock& clock() { return static_cast<platform::VirtualClock&>(platform.clock()); }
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
    int scenePending = 0, faded = 0, advanceMode = 1;
    std::unique_ptr<Scene> scene;
    CommandRegistry registry;
    TextStub text;
    std::map<std::string, Picture> pictures;
    int missing = 0;
};

}  // namespace qor::test
