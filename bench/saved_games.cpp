// Saving and loading a large game state: 1,000 variables, a full page text, windows, sprites,
// buttons and gauges, in ms per call. Target: both well under one frame (33 ms).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/app_base.h"
#include "platform/text_codec.h"

namespace {

// A game whose start script makes every table and 1,000 variables, then waits.
std::string MakeGame() {
    const std::filesystem::path game = std::filesystem::temp_directory_path() / "qor-bench-saves";
    std::filesystem::remove_all(game);
    std::filesystem::create_directories(game / "txt");
    std::string s = "::START\r\nmode(1)\r\nwnd(8)\r\nspr(64)\r\nbtn(32)\r\ngg(16)\r\n";
    for (int i = 0; i < 1000; ++i)
        s += "var %v" + std::to_string(i) + ",$s" + std::to_string(i) + "\r\n";
    s += ":idle\r\nwait(100000)\r\n^jp(idle)\r\n::END\r\n";
    std::ofstream(game / "txt" / "START.TXT", std::ios::binary) << s;
    return game.string();
}

struct Game {
    std::unique_ptr<qor::platform::Platform> platform;
    std::unique_ptr<qor::CAppBase> app;

    bool Start() {
        qor::platform::RunOptions o;
        o.headless = true;
        platform = qor::platform::CreateHeadlessPlatform(o);
        app = std::make_unique<qor::CAppBase>(*platform);
        if (!app->Startup(MakeGame())) return false;
        qor::CQorBase& core = *app->Core();
        for (int i = 0; i < 20; ++i) {  // the start script runs
            core.FrameLoopPass();
            core.FrameUpdate();
        }
        // A page text as long as the buffer holds, and a long string in every variable.
        std::string page;
        while (page.size() + 2 < 65535) page += qor::Sjis("あ");
        core.Text().State().currentText = page;
        for (qor::NamedValue& v : core.Script().Variables())
            if (v.tag == qor::kTagString) v.SetString(std::string(200, 'x'));
        return true;
    }
};

void BM_SaveGame(benchmark::State& state) {
    Game g;
    if (!g.Start()) return state.SkipWithError("start-up failed");
    qor::Engine& e = g.app->Core()->Subsystems();
    for (auto _ : state) benchmark::DoNotOptimize(e.SaveGame(0, {}));
    state.SetLabel("target < 33 ms");
}
BENCHMARK(BM_SaveGame)->Unit(benchmark::kMillisecond);

void BM_LoadGame(benchmark::State& state) {
    Game g;
    if (!g.Start()) return state.SkipWithError("start-up failed");
    qor::Engine& e = g.app->Core()->Subsystems();
    if (!e.SaveGame(0, {})) return state.SkipWithError("save failed");
    for (auto _ : state) benchmark::DoNotOptimize(e.LoadGame(0, false));
    state.SetLabel("target < 33 ms");
}
BENCHMARK(BM_LoadGame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
