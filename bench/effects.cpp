// One update of the screen effects on 800x600 screens, in ms per update; each target is under
// 1 ms on one core.
#include <benchmark/benchmark.h>

#include <memory>

#include "effects/particle_layer.h"
#include "effects/screen_effects.h"
#include "graphics/blit.h"
#include "graphics/virtual_screen.h"
#include "platform/platform.h"

namespace {

using namespace qor;

// Host and fixture in one: it passes itself to ScreenEffects, answers false to the queries and
// ignores the notifications, so an update costs only the effect's own work. The effects are built
// from the screens and particles and are declared after them, so they are destroyed first; keep
// that order.
struct Rig final : IScreenEffectsHost {
    std::unique_ptr<platform::Platform> platform;
    // The screens and the particle layer receive the address of vectorFlag, so it has to stay in
    // place as long as they exist.
    int vectorFlag = 1, effectsOff = 0;
    std::unique_ptr<VirtualScreens> screens;
    std::unique_ptr<ParticleLayer> particles;
    std::unique_ptr<ScreenEffects> effects;
    uint32_t now = 0;

    Rig() {
        platform::RunOptions o;
        o.headless = true;
        platform = platform::CreateHeadlessPlatform(o);
        screens = std::make_unique<VirtualScreens>(*platform, &vectorFlag);
        screens->Create();
        // The base and the scene get different gradients, so blending them has real differences to
        // work on: pixel (1, 0) is 0x010203 in the base and 0x000001 in the scene. The overlay
        // repeats the scene.
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x) {
                *screens->base.Pixel(x, y) = static_cast<uint32_t>(x * 0x010203 + y);
                *screens->scene.Pixel(x, y) = static_cast<uint32_t>(y * 0x030201 + x);
                *screens->overlay.Pixel(x, y) = *screens->scene.Pixel(x, y);
            }
        particles = std::make_unique<ParticleLayer>(effectsOff, &vectorFlag);
        particles->CreateWeather();
        effects = std::make_unique<ScreenEffects>(*screens, *particles, *this);
        // A diagonal ramp that climbs by one for six pixels of x + y. With an 800x600 mask the
        // last entry is (799 + 599) / 6 = 233, so the values fit a byte without wrapping.
        for (size_t i = 0; i < effects->mask.size(); ++i)
            effects->mask[i] = static_cast<uint8_t>((i % 800 + i / 800) / 6);
    }

    // A frozen clock: it returns the field, which moves only when a benchmark writes it, so
    // repeated updates see the same moment.
    uint32_t Now() override { return now; }
    bool FastForward() override { return false; }
    void Compose(bool) override {}
    bool WindowShown() override { return false; }
    bool LoadMask(std::string_view, std::vector<uint8_t>&) override { return false; }
    void StartOperation(const Operation&) override {}
    void EndOperation() override {}
    void ShowWholeScreen() override {}
    void SetScenePending() override {}
    void SetFaded(int) override {}
};

// The code goes into op.kind, while the argument called kind becomes the first parameter, ahead of
// the screen size and param. The cross-fade below thus carries {1, 800, 600, 1000} followed by
// zeros.
Operation Op(int code, int kind, int param) {
    Operation op;
    op.kind = code;
    op.params = {kind, 800, 600, param, 0, 0, 0, 0, 0, 0};
    return op;
}

void Target(benchmark::State& state) {
    state.SetLabel("target < 1 ms");
}

// One update of the operation at `now` ms after its start; blinds stay at step 5 of 12.
void StepBench(benchmark::State& state, int code, int kind, int param, uint32_t now) {
    Rig rig;
    rig.now = now;
    const Operation op = Op(code, kind, param);
    for (auto _ : state) {
        // Written again before the update, so an iteration starts from the same blind step
        // whatever the previous one left there.
        rig.effects->blindStep = 5;
        rig.effects->Step(op);
    }
    Target(state);
}

void BM_CrossFadeUpdate(benchmark::State& s) {
    StepBench(s, kOpTransition, 1, 1000, 500);
}
void BM_MaskUpdate(benchmark::State& s) {
    StepBench(s, kOpTransition, 2, 1000, 300);
}
void BM_BlindsUpdate(benchmark::State& s) {
    StepBench(s, kOpTransition, 10, 12, 0);
}
void BM_FadeUpdate(benchmark::State& s) {
    StepBench(s, kOpFadeOutBlack, 0, 1000, 400);
}
BENCHMARK(BM_CrossFadeUpdate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MaskUpdate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlindsUpdate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FadeUpdate)->Unit(benchmark::kMillisecond);

// Snow with all 64 particles on screen, stepping.
void BM_WeatherLayerDraw(benchmark::State& state) {
    Rig rig;
    rig.particles->Fall(1);
    // For a startX of zero or more the remainder is 0 to 399, which puts the particles at heights
    // 100 to 499, inside the 600 rows.
    for (Particle& p : rig.particles->weather.particles) p.startY = p.y = 100 + (p.startX % 400);
    for (auto _ : state) {
        rig.particles->Draw(rig.screens->front, true);
        // Particles that have fallen past 500 go back to 100, so a long run keeps the same number
        // on screen. This small loop is part of the measured time.
        for (Particle& p : rig.particles->weather.particles)
            if (p.y > 500) p.y = 100;
    }
    Target(state);
}
BENCHMARK(BM_WeatherLayerDraw)->Unit(benchmark::kMillisecond);

// The scroll filter: four screen-sized pieces at most.
void BM_ScrollFilterDraw(benchmark::State& state) {
    Rig rig;
    CBuffer haze;
    // Larger than the screen both ways, so repeating it shows at most one seam per axis, hence the
    // four pieces.
    haze.Create(1000, 700, &rig.vectorFlag);
    // Alpha runs from 0 to 127 along the diagonals over one fixed colour, so no pixel is opaque
    // and the blend cannot be reduced to a copy.
    for (int y = 0; y < 700; ++y)
        for (int x = 0; x < 1000; ++x)
            *haze.Pixel(x, y) = (static_cast<uint32_t>((x + y) & 0x7F) << 24) | 0xE0E8F0u;
    rig.particles->StartScrollFilter("haze", std::move(haze));
    rig.particles->filter.stepX = 3;
    rig.particles->filter.stepY = 1;
    for (auto _ : state) rig.particles->Draw(rig.screens->front, true);
    Target(state);
}
BENCHMARK(BM_ScrollFilterDraw)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
