// The screen effects joined to the scene: the particle layer and the wave drawn where the scene
// composes, the transition, fade and sprite-effect operations run by its queue, and the commands
// "ud", "bout", "bin", "wout", "win", "mono", "raster", "ef", "efex", "fall" and "filter".
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "effects/particle_layer.h"
#include "effects/raster_wave.h"
#include "scene/scene.h"
#include "effects/screen_effects.h"
#include "effects/sprite_effect_steps.h"
#include "script/command_registry.h"

namespace qor {

// The slot as text whatever its type: "filter" and "ef" read their names without type checks.
std::string_view RawString(const ArgumentSlots& a, int k);

struct EffectsLinks {
    Scene* scene = nullptr;
    VirtualScreens* screens = nullptr;
    platform::Platform* platform = nullptr;
    FrameControl* frame = nullptr;
    OperationQueue* ops = nullptr;  // without a queue no effect starts
    const int* effectsOff = nullptr;      // the player's setting, 1 = effects off
    const int* textAdvanceMode = nullptr;  // 4 and 8 skip
    const int* vectorFlag = nullptr;
    int* scenePending = nullptr;
    int* faded = nullptr;
    int* monoMode = nullptr;  // the picture loader's mono mode
    // The message window and its text drawn again over the front screen (shaking kinds).
    std::function<void()> redrawWindowText;
    // Loads name (".msk" included) as an 800x600 mask; false keeps the previous one.
    std::function<bool(std::string_view name, std::vector<uint8_t>& plane)> loadMask;
    ParticleLayer::FilterLoader loadFilter;
    // The error box of start-up failures (Shift-JIS text).
    std::function<void(std::string_view text)> errorBox;
};

class EffectsLayer final : public ISceneEffects {
public:
    explicit EffectsLayer(const EffectsLinks& links);

    // Makes the particle pictures (reporting a failure with the error box), joins the scene.
    void Attach();
    void RegisterCommands(CommandRegistry& registry);
    // Back to the title: weather and filter off at once, the wave stopped.
    void ResetForTitle();

    // ---- What the scene draws ----
    bool WaveRunning() override { return m_wave.Active(); }
    void DrawWave(const CBuffer& overlay, const CBuffer& scene, bool advance) override;
    bool ParticlesOn() override { return m_particles.Active(); }
    void DrawParticles(const CBuffer& target, bool advance) override;

    // ---- Commands ----
    void Ud(const ArgumentSlots& a);
    void Fade(int code, const ArgumentSlots& a);
    void Mono(const ArgumentSlots& a);
    void Raster(const ArgumentSlots& a);
    void Ef(const ArgumentSlots& a);
    void Efex(const ArgumentSlots& a);
    void Fall(const ArgumentSlots& a) { m_particles.Fall(a.Int(0)); }
    void Filter(const ArgumentSlots& a);

    ParticleLayer& Particles() { return m_particles; }
    RasterWave& Wave() { return m_wave; }
    ScreenEffects& Transitions() { return *m_transitions; }
    // The message windows were hidden by a sprite effect; the next text display or player action
    // that finds the mark draws them again and clears it.
    int windowsHiddenByEffect = 0;

private:
    bool FastForward() const;
    void StartOperation(const Operation& op);
    void EndOperation();
    bool StepSpriteEffect(Operation& op);
    bool StepShake(Operation& op, int kind);
    bool StepScreenWide(Operation& op, int kind);
    bool StepEfex(Operation& op);
    void DrawSpritesOnFront(int target, const SpriteEffectFrame* frame, int dx, int dy);
    void ComposeOffset(int target, const std::function<ShakeOffset(int)>& offsetOf);
    void EndSpriteEffect(bool shaking);
    uint32_t Now() const;

    EffectsLinks m_l;
    ParticleLayer m_particles;
    RasterWave m_wave;
    std::unique_ptr<ScreenEffects> m_transitions;
    CBuffer m_scratch, m_turned;
};

}  // namespace qor
