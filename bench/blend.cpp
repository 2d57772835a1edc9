// Full-screen 800x600 blends side by side: the engine's vector kernels (AVX2, SSE2), the scalar
// reference of the same arithmetic form, a lookup per channel through the core's blend table,
// SDL's own blitter and pixman's compositing; and a plain copy, the floor the memory sets.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <random>
#include <span>
#include <vector>

#include "graphics/blend_tables.h"
#include "graphics/blit.h"
#include "platform/cpu_features.h"

namespace {

constexpr int kW = 800, kH = 600, kOpacity = 160;
const int kVectorFlag = 1;

// Every column works on the engine's own images (32-aligned rows, as every screen and picture
// has).
struct Frames {
    qor::CBuffer srcImage, dstImage;
    std::span<uint32_t> src, dst;
    Frames() {
        srcImage.Create(kW, kH, &kVectorFlag);
        dstImage.Create(kW, kH, &kVectorFlag);
        src = {reinterpret_cast<uint32_t*>(srcImage.Bits()), kW * kH};
        dst = {reinterpret_cast<uint32_t*>(dstImage.Bits()), kW * kH};
        std::mt19937 rng(7);
        for (auto& p : src) p = rng();
        for (auto& p : dst) p = rng() | 0xFF000000u;
    }
};

const qor::BlendTables& Tables() {
    static const qor::BlendTables tables;
    return tables;
}

enum class Op { Alpha, Opacity, Add };

void Engine(benchmark::State& state, Op op, const qor::blit::RowKernels* k) {
    if (k == &qor::blit::kAvx2 && !qor::platform::ProbeCpu().avx2) {
        state.SkipWithError("no AVX2");
        return;
    }
    Frames f;
    const qor::CBuffer &s = f.srcImage, &d = f.dstImage;
    for (auto _ : state) {
        switch (op) {
            case Op::Alpha:
                qor::AlphaBlend(d, s, {0, 0, kW, kH, 0, 0}, *k);
                break;
            case Op::Opacity:
                qor::OpacityBlend(d, s, {0, 0, kW, kH, 0, 0}, kOpacity, *k);
                break;
            case Op::Add:
                qor::AddBlend(d, s, {0, 0, kW, kH, 0, 0}, *k);
                break;
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kW * kH);
}

// The blend table holds s over d at opacity k; alpha and opacity blends read it per channel, the
// additive blend a saturating-sum table of the same kind.
void Table(benchmark::State& state, Op op) {
    Frames f;
    const uint8_t* blend = Tables().blend.data();
    std::vector<uint8_t> sum(512);
    for (int i = 0; i < 512; ++i) sum[i] = static_cast<uint8_t>(std::min(i, 255));
    for (auto _ : state) {
        const uint8_t* s = reinterpret_cast<const uint8_t*>(f.src.data());
        uint8_t* d = reinterpret_cast<uint8_t*>(f.dst.data());
        for (int i = 0; i < kW * kH; ++i, s += 4, d += 4) {
            if (op == Op::Add) {
                for (int c = 0; c < 3; ++c) d[c] = sum[d[c] + s[c]];
                continue;
            }
            const uint8_t* t = blend + ((op == Op::Alpha ? s[3] : kOpacity) << 16);
            for (int c = 0; c < 3; ++c) d[c] = t[(s[c] << 8) | d[c]];
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kW * kH);
}

void Sdl(benchmark::State& state, Op op) {
    Frames f;
    SDL_Surface* src = SDL_CreateRGBSurfaceWithFormatFrom(
        f.src.data(), kW, kH, 32, kW * 4,
        op == Op::Alpha ? SDL_PIXELFORMAT_ARGB8888 : SDL_PIXELFORMAT_RGB888);
    SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormatFrom(f.dst.data(), kW, kH, 32, kW * 4,
                                                          SDL_PIXELFORMAT_RGB888);
    SDL_SetSurfaceBlendMode(src, op == Op::Add ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
    if (op == Op::Opacity) SDL_SetSurfaceAlphaMod(src, kOpacity);
    for (auto _ : state) {
        SDL_BlitSurface(src, nullptr, dst, nullptr);
        benchmark::ClobberMemory();
    }
    SDL_FreeSurface(src);
    SDL_FreeSurface(dst);
    state.SetItemsProcessed(state.iterations() * kW * kH);
}

// pixman composites premultiplied colour: OVER of the alpha picture, OVER of an opaque picture
// through a constant mask for opacity, and ADD.
void Pixman(benchmark::State& state, Op op) {
    Frames f;
    if (op == Op::Alpha)
        for (auto& p : f.src) {
            const uint32_t a = p >> 24;
            auto mul = [&](int sh) { return (((p >> sh) & 0xFF) * a / 255) << sh; };
            p = (a << 24) | mul(16) | mul(8) | mul(0);
        }
    pixman_image_t* src = pixman_image_create_bits(
        op == Op::Alpha ? PIXMAN_a8r8g8b8 : PIXMAN_x8r8g8b8, kW, kH, f.src.data(), kW * 4);
    pixman_image_t* dst = pixman_image_create_bits(PIXMAN_x8r8g8b8, kW, kH, f.dst.data(), kW * 4);
    pixman_color_t opacity = {0, 0, 0, static_cast<uint16_t>(kOpacity * 257)};
    pixman_image_t* mask = op == Op::Opacity ? pixman_image_create_solid_fill(&opacity) : nullptr;
    for (auto _ : state) {
        pixman_image_composite32(op == Op::Add ? PIXMAN_OP_ADD : PIXMAN_OP_OVER, src, mask, dst, 0,
                                 0, 0, 0, 0, 0, kW, kH);
        benchmark::ClobberMemory();
    }
    if (mask) pixman_image_unref(mask);
    pixman_image_unref(src);
    pixman_image_unref(dst);
    state.SetItemsProcessed(state.iterations() * kW * kH);
}

// The engine's Copy between the same pictures: the memory traffic of every blend here (both
// pictures read, the destination written) with no arithmetic, the floor no blend kernel can pass.
void CopyFloor(benchmark::State& state) {
    Frames f;
    for (auto _ : state) {
        qor::Copy(f.dstImage, f.srcImage, {0, 0, kW, kH, 0, 0});
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kW * kH);
}
BENCHMARK(CopyFloor)->Unit(benchmark::kMicrosecond);

using qor::blit::kAvx2;
using qor::blit::kScalar;
using qor::blit::kSse2;

#define QOR_BLEND_BENCH(name, op)                                                      \
    BENCHMARK_CAPTURE(Engine, name##_avx2, op, &kAvx2)->Unit(benchmark::kMicrosecond); \
    BENCHMARK_CAPTURE(Engine, name##_sse2, op, &kSse2)->Unit(benchmark::kMicrosecond); \
    BENCHMARK_CAPTURE(Engine, name##_scalar_reference, op, &kScalar)                   \
        ->Unit(benchmark::kMicrosecond);                                               \
    BENCHMARK_CAPTURE(Table, name##_blend_table, op)->Unit(benchmark::kMicrosecond);   \
    BENCHMARK_CAPTURE(Sdl, name##_sdl_blit, op)->Unit(benchmark::kMicrosecond);        \
    BENCHMARK_CAPTURE(Pixman, name##_pixman, op)->Unit(benchmark::kMicrosecond);

QOR_BLEND_BENCH(alpha, Op::Alpha)
QOR_BLEND_BENCH(opacity, Op::Opacity)
QOR_BLEND_BENCH(add, Op::Add)

}  // namespace

BENCHMARK_MAIN();
