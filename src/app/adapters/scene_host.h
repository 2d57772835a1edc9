// The scene's host over the engine: the picture loader, the bitmap folder, the player's settings
// and input, the frame loop's pump, the CG list and the player actions the scene starts.
#pragma once

#include "scene/scene_host.h"

namespace qor {
class Engine;
}

namespace qor::adapters {

class SceneHost final : public ISceneHost {
  public:
    explicit SceneHost(Engine& engine) : m_e(engine) {}

    bool LoadPicture(Picture& pic, std::string_view sjisName, int loadMode, bool applyMono,
                     bool expand8) override;
    bool LoadPlainPicture(Picture& pic, std::string_view sjisName) override;
    std::string SaveFolder() override;
    int WindowOpacity() override;
    bool EffectsOff() override;
    bool Pump() override;
    bool AdvanceInput() override;
    bool LeavingScenario() override;
    void EnableSaveLoad(bool enabled) override;
    void MarkCgSeen(std::string_view sjisName) override;
    Point MousePosition() override;
    bool MouseHeld() override;
    void OpenBacklog() override;
    void StopSkipping() override;
    int Random() override;

  private:
    Engine& m_e;
};

}  // namespace qor::adapters
