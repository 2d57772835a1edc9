// The scene's text side over the message text: button labels, the font height, the window text
// and the backlog page drawn again after the scene was recomposed, the name plate, "cls".
#pragma once

#include "scene/scene_host.h"

namespace qor {
class Engine;
}

namespace qor::adapters {

class SceneText final : public ISceneText {
  public:
    explicit SceneText(Engine& engine) : m_e(engine) {}

    void DrawButtonLabel(const CBuffer& target, int x, int y, std::string_view sjis) override;
    int FontHeight() override;
    void RedrawWindowText() override;
    void RedrawPlayerScreen() override;
    bool NameShown() override;
    void WindowCleared(int index) override;

  private:
    Engine& m_e;
};

}  // namespace qor::adapters
