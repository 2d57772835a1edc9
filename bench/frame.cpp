// The engine core's start-up table fill and the cost of one frame-loop pass with its update.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <vector>

#include "app/app_base.h"
#include "graphics/blend_tables.h"

namespace {

void BM_FillBlendTables(benchmark::State& state) {
    // Allocated and zeroed before the loop, so the timing holds the fills and not the allocation.
    std::vector<uint8_t> mul(256 * 256), blend(256 * 256 * 256);
    for (auto _ : state) {
        // The multiply table has to be filled first, because the blend fill reads it.
        qor::FillMultiplyTable(mul.data());
        qor::FillBlendTable(mul.data(), blend.data());
        benchmark::DoNotOptimize(blend.data());
    }
    // Counts the blend table alone, 256 * 256 * 256 = 16,777,216 bytes a pass; the 64 KiB multiply
    // table is timed but not counted.
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(blend.size()));
}
BENCHMARK(BM_FillBlendTables)->Unit(benchmark::kMillisecond);

void BM_FramePass(benchmark::State& state) {
    const std::string game = (std::filesystem::temp_directory_path() / "qor-bench-game").string();
    std::filesystem::create_directories(game);
    qor::platform::RunOptions o;
    o.headless = true;
    auto platform = qor::platform::CreateHeadlessPlatform(o);
    {
        // The inner block ends the application's life before its game folder is removed and before
        // the platform goes.
        qor::CAppBase app(*platform);
        if (!app.Startup(game)) {
            state.SkipWithError("start-up failed");
            return;
        }
        qor::CQorBase& core = *app.Core();
        for (auto _ : state) {
            core.FrameLoopPass();
            core.FrameUpdate();
        }
    }
    std::filesystem::remove_all(game);
}
BENCHMARK(BM_FramePass)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
