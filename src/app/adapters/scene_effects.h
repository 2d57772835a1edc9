// The scene's effects side over the engine's effects layer, which is built after the scene.
#pragma once

#include "scene/scene_host.h"

namespace qor {
class Engine;
}

namespace qor::adapters {

class SceneEffects final : public ISceneEffects {
  public:
    explicit SceneEffects(Engine& engine) : m_e(engine) {}

    bool WaveRunning() override;
    void DrawWave(const CBuffer& overlay, const CBuffer& scene, bool advance) override;
    bool ParticlesOn() override;
    void DrawParticles(const CBuffer& target, bool advance) override;

  private:
    Engine& m_e;
};

}  // namespace qor::adapters
