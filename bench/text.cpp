// Text costs: one glyph from the cache, one new glyph rasterised, and a full page of 200 glyphs.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/glyph_rasteriser.h"
#include "platform/text_codec.h"
#include "text/anti_font.h"

namespace {

using namespace qor;

class NoBoxes final : public platform::IMessageBoxes {
  public:
    platform::BoxAnswer Show(std::string_view, std::string_view, platform::BoxButtons,
                             platform::BoxIcon) override {
        return platform::BoxAnswer::Ok;
    }
};

struct Setup {
    std::unique_ptr<platform::IGlyphRasteriser> ras = platform::CreateFontRasteriser();
    NoBoxes boxes;
    CAntiFont font{*ras, boxes};
    ScreenFont screen;
    std::vector<uint32_t> px = std::vector<uint32_t>(800 * 600, 0);
    CBuffer target = CBuffer::View(reinterpret_cast<uint8_t*>(px.data()), 800, 600, 3200, nullptr);
    Setup() {
        font.Init();
        CreateScreenFont(screen, font, Sjis("ＭＳ ゴシック"), 24);
    }
};

// Reference: a glyph from the cache is one lookup and a blend of the inked pixels.
void BM_GlyphFromCache(benchmark::State& state) {
    Setup s;
    const std::string ch = Sjis("あ");
    s.font.DrawString(100, 100, ch, 0xFFFFFF, s.target);
    for (auto _ : state) {
        s.font.DrawString(100, 100, ch, 0xFFFFFF, s.target);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_GlyphFromCache);

// Reference: a new glyph is three 4x outline renders and one 4x4 reduction.
void BM_RasteriseNewGlyph(benchmark::State& state) {
    Setup s;
    // Walk the kanji rows: some 4,000 codes against a cache that flushes every 1,365 glyphs of
    // this size, so every lookup misses.
    unsigned code = 0x889F;
    for (auto _ : state) {
        state.PauseTiming();
        if (++code > 0x9872) code = 0x889F;
        if ((code & 0xFF) > 0xFC) code = (code & 0xFF00) + 0x140;
        if ((code & 0xFF) == 0x7F) ++code;
        const char ch[2] = {char(code >> 8), char(code & 0xFF)};
        state.ResumeTiming();
        benchmark::DoNotOptimize(s.font.GetGlyph(code, {ch, 2}));
    }
}
BENCHMARK(BM_RasteriseNewGlyph);

// Reference: a page of 200 cached glyphs in one frame must stay well under a 16 ms frame.
void BM_FillPage200(benchmark::State& state) {
    Setup s;
    const std::string row = Sjis("吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当");
    std::string page;
    while (page.size() < 400) page += row;
    page.resize(400);
    for (int r = 0; r < 8; ++r)
        s.font.DrawString(10, 10 + r * 28, page.substr(r * 50, 50), 0xFFFFFF, s.target);
    for (auto _ : state) {
        for (int r = 0; r < 8; ++r)
            s.font.DrawString(10, 10 + r * 28, page.substr(r * 50, 50), 0xFFFFFF, s.target);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 200);
}
BENCHMARK(BM_FillPage200);

}  // namespace

BENCHMARK_MAIN();
