// The cost of recomposing a typical scene at an update: a full background, three half-screen
// alpha sprites (one of them animated, so the whole scene is redrawn), a message window with its
// frame and a gauge. Target: one IdleRedraw under 1 ms on one core.
#include <benchmark/benchmark.h>

#include <cstring>
#include <map>
#include <string>

#include "graphics/blend_tables.h"
#include "scene/scene.h"
#include "platform/text_codec.h"

namespace {

using namespace qor;

Picture MakePicture(int kind, int w, int h, uint32_t (*f)(int, int)) {
    Picture p;
    p.kind = static_cast<int8_t>(kind);
    p.width = static_cast<int16_t>(w);
    p.height = static_cast<int16_t>(h);
    p.pixels.resize(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t c = f(x, y);
            std::memcpy(&p.pixels[(static_cast<size_t>(y) * w + x) * 4], &c, 4);
        }
    return p;
}

// Soft-edged figures: opaque in the middle, an alpha ramp at the sides.
uint32_t Figure(int x, int) {
    const int edge = std::min(x, 399 - x);
    const uint32_t a = edge >= 64 ? 255 : edge * 4;
    return a << 24 | 0x80A0C0;
}

struct SceneBench {
    std::unique_ptr<platform::Platform> platform;
    std::unique_ptr<VirtualScreens> screens;
    BlendTables tables;
    FrameControl frame;
    OperationQueue ops;
    int pending = 0, faded = 0, advance = 1, vector = 1;
    std::unique_ptr<Scene> scene;
    CommandRegistry registry;
    std::map<std::string, Picture> pictures;

    SceneBench() {
        platform::RunOptions o;
        o.headless = true;
        platform = platform::CreateHeadlessPlatform(o);
        screens = std::make_unique<VirtualScreens>(*platform, &vector);
        screens->Create();
        SceneLinks l{platform.get(), screens.get(), &frame,   &ops,
                     tables.division.data(), &pending, &faded, &advance};
        scene = std::make_unique<Scene>(l);
        scene->Host().loadPicture = [this](Picture& pic, std::string_view name, int, bool, bool) {
            auto it = pictures.find(std::string(name));
            if (it == pictures.end()) return false;
            pic = it->second;
            return true;
        };
        scene->RegisterCommands(registry);

        pictures["bg"] = MakePicture(kKindColour, 800, 600, [](int x, int y) {
            return 0xFF000000u | uint32_t(x * 255 / 800) << 16 | uint32_t(y * 255 / 600) << 8;
        });
        pictures["fig"] = MakePicture(kKindRunLength, 400, 600, Figure);
        Picture anim = MakePicture(kKindAnimStacked, 400, 1200, Figure);
        anim.height = 600;
        anim.frameCount = 2;
        anim.sequenceCount = 1;
        anim.sequenceBlock = {0, 0, 2, 0, 0, 0, 1, 0};
        pictures["anim"] = anim;
        pictures["frame"] = MakePicture(kKindRunLength, 760, 160,
                                        [](int, int) { return 0xB0202040u; });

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
        scene->Compose(false);
        Run(cmd::ggon, {0, 0});
        scene->Tables().windows[0].state = kWindowShown;
    }

    struct A {
        A(int v) : isInt(true), i(v) {}
        A(const char* s) : isInt(false), s(s) {}
        bool isInt;
        int i = 0;
        const char* s = "";
    };
    void Run(int id, std::initializer_list<A> list) {
        ArgumentSlots a;
        a.Clear();
        int k = 0;
        for (const A& v : list) {
            if (v.isInt) a.SetInt(k++, v.i);
            else a.SetString(k++, v.s);
        }
        registry.Run(id, a);
    }
};

void BM_IdleRedraw(benchmark::State& state) {
    SceneBench b;
    for (auto _ : state) {
        if (!b.scene->IdleRedraw()) {
            state.SkipWithError("the scene did not redraw");
            return;
        }
        benchmark::DoNotOptimize(b.screens->front.Bits());
    }
}
BENCHMARK(BM_IdleRedraw)->Unit(benchmark::kMillisecond);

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
