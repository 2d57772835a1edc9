// The scene's effects side over the engine's effects layer.
#include "app/adapters/scene_effects.h"

#include "app/engine.h"

namespace qor::adapters {

bool SceneEffects::WaveRunning() {
    return m_e.effects.WaveRunning();
}

void SceneEffects::DrawWave(const CBuffer& overlay, const CBuffer& scene, bool advance) {
    m_e.effects.DrawWave(overlay, scene, advance);
}

bool SceneEffects::ParticlesOn() {
    return m_e.effects.ParticlesOn();
}

void SceneEffects::DrawParticles(const CBuffer& target, bool advance) {
    m_e.effects.DrawParticles(target, advance);
}

}  // namespace qor::adapters
