// Loading and normalising a 1 MiB script: the whole table build a call into another file costs.
// A frame is 33 ms; loading a script of this size should take a small part of one.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "platform/platform.h"
#include "platform/text_codec.h"
#include "qortool/offline_script_host.h"
#include "script/script_engine.h"

namespace {

// A scenario-like mix of sections, labels, statements, comments, text with name labels and
// tags, and choice blocks, repeated to 1 MiB.
std::string MakeScript(size_t bytes) {
    const std::string block = qor::Sjis(
        ":scene\r\n"
        "# a comment that takes no line number\r\n"
        "bg( \"bg01\", 0, 0 )   # the background\r\n"
        "%count += 1\r\n"
        "$name = \"太郎\" + $suffix\r\n"
        "[太郎]「こんにちは。今日はいい天気ですね」\r\n"
        "　続きの行です。\\nここで改行@cFF0000赤い字@cFFFFFF白い字\r\n"
        "^if(%count > 3)\r\n"
        "  ^jsb(scene)\r\n"
        "^endi\r\n"
        "/右へ行く\r\n/左へ行く\r\n//\r\n"
        "\r\n");
    std::string s = "::START\r\n";
    while (s.size() + block.size() < bytes) s += block;
    s += "::END\r\n";
    return s;
}

void BM_LoadAndNormalise(benchmark::State& state) {
    qor::platform::RunOptions o;
    o.headless = true;
    auto platform = qor::platform::CreateHeadlessPlatform(o);
    qor::FrameControl frame;
    qortool::OfflineScriptHost host;
    qor::ScriptEngine engine(*platform, frame, host, host);
    const std::string text = MakeScript(1 << 20);
    for (auto _ : state) {
        engine.LoadScriptText(text, "BENCH", "START");
        benchmark::DoNotOptimize(engine.Lines().size());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_LoadAndNormalise)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
