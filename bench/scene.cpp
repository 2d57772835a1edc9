// The cost of recomposing a typical scene at an update: a full background, three half-screen
// alpha sprites (one of them animated, so the whole scene is redrawn), a message window with its
// frame and a gauge. Target: one IdleRedraw under 1 ms on one core.
#include "scene/scene.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <map>
#include <string>

#include "graphics/blend_tables.h"
#include "platform/text_codec.h"

namespace {

using namespace qor;

// Builds a picture in memory by asking f for the colour at each x and y, and stores 4 bytes a
// pixel in rows without padding. Width and height are narrowed to 16 bits, so neither may exceed
// 32767.
Picture MakePicture(int kind, int w, int h, uint32_t (*f)(int, int)) {
    Picture p;
    p.kind = static_cast<int8_t>(kind);
    p.width = static_cast<int16_t>(w);
    p.height = static_cast<int16_t>(h);
    p.pixels.resize(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t c = f(x, y);
            // The pixel store is a byte array, so the 32-bit colour is copied in rather than
            // written through a cast pointer.
            std::memcpy(&p.pixels[(static_cast<size_t>(y) * w + x) * 4], &c, 4);
        }
    return p;
}

// Soft-edged figures: opaque in the middle, an alpha ramp at the sides.
uint32_t Figure(int x, int) {
    // The distance to the nearer side of a picture that must be 400 wide. Four alpha steps a pixel
    // give 40 at x = 10 and 252 at x = 63, and from 64 inwards the figure is opaque. The row is
    // ignored, so any height works.
    const int edge = std::min(x, 399 - x);
    const uint32_t a = edge >= 64 ? 255 : edge * 4;
    return a << 24 | 0x80A0C0;
}

// The scene alone: pictures from memory, no text, no effects, no voice, nothing pressed.
struct Surroundings final : ISceneHost, ISceneText, ISceneEffects, ILipSyncSource {
    std::map<std::string, Picture> pictures;

    // Hands out a copy, so the stored picture stays intact for the next request of the same name.
    // An unknown name returns false and leaves pic untouched.
    bool LoadPicture(Picture& pic, std::string_view name, int, bool, bool) override {
        auto it = pictures.find(std::string(name));
        if (it == pictures.end()) return false;
        pic = it->second;
        return true;
    }
    bool LoadPlainPicture(Picture&, std::string_view) override { return false; }
    std::string SaveFolder() override { return {}; }
    int WindowOpacity() override { return 70; }
    bool EffectsOff() override { return false; }
    bool Pump() override { return false; }
    bool AdvanceInput() override { return false; }
    bool LeavingScenario() override { return false; }
    void EnableSaveLoad(bool) override {}
    void MarkCgSeen(std::string_view) override {}
    Point MousePosition() override { return {-1, -1}; }
    bool MouseHeld() override { return false; }
    void OpenBacklog() override {}
    void StopSkipping() override {}
    int Random() override { return 0; }

    void DrawButtonLabel(const CBuffer&, int, int, std::string_view) override {}
    int FontHeight() override { return 20; }
    void RedrawWindowText() override {}
    void RedrawPlayerScreen() override {}
    bool NameShown() override { return false; }
    void WindowCleared(int) override {}

    bool WaveRunning() override { return false; }
    void DrawWave(const CBuffer&, const CBuffer&, bool) override {}
    bool ParticlesOn() override { return false; }
    void DrawParticles(const CBuffer&, bool) override {}

    const LipSyncTimeline* Current() override { return nullptr; }
};

// Builds a complete scene without a window and fills it through the scene's own commands. The
// scene is declared after the screens, tables, queue and surroundings it is built from, so it is
// destroyed before them.
struct SceneBench {
    std::unique_ptr<platform::Platform> platform;
    std::unique_ptr<VirtualScreens> screens;
    BlendTables tables;
    FrameControl frame;
    OperationQueue ops;
    SceneFlags flags;
    int vector = 1;
    Surroundings around;
    std::map<std::string, Picture>& pictures = around.pictures;
    std::unique_ptr<Scene> scene;
    CommandRegistry registry;

    SceneBench() {
        platform::RunOptions o;
        o.headless = true;
        platform = platform::CreateHeadlessPlatform(o);
        screens = std::make_unique<VirtualScreens>(*platform, &vector);
        screens->Create();
        // The one surroundings object is passed four times because it implements all four
        // interfaces the scene asks for.
        scene = std::make_unique<Scene>(
            SceneLinks{*platform, *screens, frame, ops, tables.division.data(), flags}, around,
            around, around, around);
        // Has to come before the first Run, which reaches the scene through this registry.
        scene->RegisterCommands(registry);

        // An opaque gradient with red growing to the right and green downwards: at (400, 300) both
        // are 127. The pictures must be in the map before the commands below name them.
        pictures["bg"] = MakePicture(kKindColour, 800, 600, [](int x, int y) {
            return 0xFF000000u | uint32_t(x * 255 / 800) << 16 | uint32_t(y * 255 / 600) << 8;
        });
        pictures["fig"] = MakePicture(kKindRunLength, 400, 600, Figure);
        // Two frames of 400x600 lie one above the other, so the pixels are made 1200 rows high and
        // the height is then set to that of one frame. Both frames look alike, since Figure
        // ignores the row.
        Picture anim = MakePicture(kKindAnimStacked, 400, 1200, Figure);
        anim.height = 600;
        anim.frameCount = 2;
        anim.sequenceCount = 1;
        anim.sequenceBlock = {0, 0, 2, 0, 0, 0, 1, 0};
        pictures["anim"] = anim;
        pictures["frame"] =
            MakePicture(kKindRunLength, 760, 160, [](int, int) { return 0xB0202040u; });

        // The calls that set up sprites, windows and gauges come before those that address an
        // entry by number. The 400-wide figures stand at 0, 200 and 400, so neighbours overlap by
        // 200 pixels and their alpha blends stack.
        Run(cmd::spr, {4});
        Run(cmd::bgon, {"bg", 0, 0});
        Run(cmd::chon, {1, "fig", 0, 0, 0, 0});
        Run(cmd::chon, {2, "anim", 200, 0, 0, 0});
        Run(cmd::chon, {3, "fig", 400, 0, 0, 0});
        Run(cmd::wnd, {1});
        Run(cmd::wnd, {0, 2, 20, 420});
        Run(cmd::wnd, {0, 6, "frame", 0, 0});
        Run(cmd::gg, {1});
        Run(cmd::gg, {0, 1, 300, 12});
        Run(cmd::gg, {0, 2, 480, 20});
        Run(cmd::gg, {0, 4, 100});
        Run(cmd::gg, {0, 7, 60});
        Run(cmd::gg, {0, 3, 40});
        Run(cmd::gg, {0, 6, 0x40C040});
        // Composing here keeps the first composition out of the timed loops.
        scene->Compose(false);
        Run(cmd::ggon, {0, 0});
        // Written straight into the table rather than through a command, so it relies on the wnd
        // calls above having made window 0.
        scene->Tables().windows[0].state = kWindowShown;
    }

    // One command argument, a number or a string. The converting constructors let a braced list
    // mix both, as in {"bg", 0, 0}; a literal 0 picks the int constructor, an exact match, over
    // the pointer one. Only the pointer is kept, so the text must outlive the call, as literals
    // do.
    struct A {
        A(int v) : isInt(true), i(v) {}
        A(const char* s) : isInt(false), s(s) {}
        bool isInt;
        int i = 0;
        const char* s = "";
    };
    // Fills the slots from 0 in list order and runs the command: {1, "fig", 0, 0, 0, 0} puts 1 in
    // slot 0, the name in slot 1 and zeros in slots 2 to 5. Slots past the list stay as Clear left
    // them.
    void Run(int id, std::initializer_list<A> list) {
        ArgumentSlots a;
        a.Clear();
        int k = 0;
        for (const A& v : list) {
            if (v.isInt)
                a.SetInt(k++, v.i);
            else
                a.SetString(k++, v.s);
        }
        registry.Run(id, a);
    }
};

void BM_IdleRedraw(benchmark::State& state) {
    SceneBench b;
    for (auto _ : state) {
        // A pass that redraws nothing would be timed as a very fast one, so a false result ends
        // the benchmark with an error.
        if (!b.scene->IdleRedraw()) {
            state.SkipWithError("the scene did not redraw");
            return;
        }
        benchmark::DoNotOptimize(b.screens->front.Bits());
    }
}
BENCHMARK(BM_IdleRedraw)->Unit(benchmark::kMillisecond);

// Times the composition by itself, with the result taken from the scene screen; the idle redraw
// above is followed through to the front screen.
void BM_Compose(benchmark::State& state) {
    SceneBench b;
    for (auto _ : state) {
        b.scene->Compose(true);
        benchmark::DoNotOptimize(b.screens->scene.Bits());
    }
}
BENCHMARK(BM_Compose)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
