// The engine core's side of the sound channels: the talking sprites of the scene. The text
// settings, read marks and script variables keep the defaults until those subsystems are wired.
#pragma once

#include "scene/scene.h"
#include "sound/sound_host.h"

namespace qor {

class CoreSoundHost : public ISoundHost {
  public:
    explicit CoreSoundHost(std::unique_ptr<Scene>& scene) : m_scene(scene) {}

    bool AnyTalkingSprite() override { return m_scene && m_scene->AnyTalkingSprite(); }
    void StartTalking(std::string_view prefix) override {
        if (m_scene) m_scene->StartTalking(prefix);
    }
    void StopTalking() override {
        if (m_scene) m_scene->StopTalking();
    }

  private:
    std::unique_ptr<Scene>& m_scene;  // made after the sound manager
};

}  // namespace qor
