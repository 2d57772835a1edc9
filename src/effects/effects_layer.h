// The screen effects joined to the scene: the particle layer and the wave drawn where the scene
// composes, the transition, fade and sprite-effect operations run by its queue, and the commands
// "ud", "bout", "bin", "wout", "win", "mono", "raster", "ef", "efex", "fall" and "filter".
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "effects/effects_host.h"
#include "effects/particle_layer.h"
#include "effects/raster_wave.h"
#include "effects/screen_effects.h"
#include "effects/sprite_effect_steps.h"
#include "persistence/save_file.h"
#include "scene/scene.h"
#include "script/command_registry.h"

namespace qor {

// The slot as text whatever its type: "filter" and "ef" read their names without type checks.
std::string_view RawString(const ArgumentSlots& a, int k);

// What the effects share with the rest of the engine, all owned by the layers below or by the
// engine: the scene they draw, the screens, the frame control (wait state, text advance mode), the
// operation queue, the statement dispatcher's flags, the picture loader's mono mode and the
// player's effects-off setting (1 = off).
struct EffectsLinks {
    Scene& scene;
    VirtualScreens& screens;
    platform::Platform& platform;
    FrameControl& frame;
    OperationQueue& ops;
    SceneFlags& flags;
    int& monoMode;
    const int& effectsOff;
};

class EffectsLayer final : public ISceneEffects, private IScreenEffectsHost {
  public:
    EffectsLayer(const EffectsLinks& links, IEffectsHost& host);

    // Makes the particle pictures (reporting a failure with the error box), joins the scene.
    void Attach();
    void RegisterCommands(CommandRegistry& registry);
    // Back to the title: weather and filter off at once, the wave stopped.
    void ResetForTitle();

    // ---- Saved games ----
    // The wave, weather and scroll filter into the screen-effect record.
    void Save(SavedScreenEffects& saved) const;
    // After a load: a running wave starts again in its form (a stopping one stops), the weather
    // and filter as the particle layer restores them.
    void Restore(const SavedScreenEffects& saved);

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
    // IScreenEffectsHost: the transitions' side of the scene and the interpreter.
    uint32_t Now() override;
    bool FastForward() override;
    void Compose(bool withSystemSprites) override;
    bool WindowShown() override;
    bool LoadMask(std::string_view name, std::vector<uint8_t>& plane) override;
    void StartOperation(const Operation& op) override;
    void EndOperation() override;
    void ShowWholeScreen() override;
    void SetScenePending() override;
    void SetFaded(int faded) override;

    bool StepSpriteEffect(Operation& op);
    bool StepShake(Operation& op, int kind);
    bool StepScreenWide(Operation& op, int kind);
    bool StepEfex(Operation& op);
    void DrawSpritesOnFront(int target, const SpriteEffectFrame* frame, int dx, int dy);
    void ComposeOffset(int target, const std::function<ShakeOffset(int)>& offsetOf);
    void EndSpriteEffect(bool shaking);
    const int* VectorFlag() const { return m_l.screens.VectorFlag(); }

    EffectsLinks m_l;
    IEffectsHost& m_host;
    ParticleLayer m_particles;
    RasterWave m_wave;
    std::unique_ptr<ScreenEffects> m_transitions;
    CBuffer m_scratch, m_turned;
};

}  // namespace qor
