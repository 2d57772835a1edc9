// The effects layer's host over the engine: masks and the scroll filter from the picture loader,
// the error box, the message window drawn again over a shaking scene, save/load and the pump.
#pragma once

#include "effects/effects_host.h"

namespace qor {
class Engine;
}

namespace qor::adapters {

class EffectsHost final : public IEffectsHost {
  public:
    explicit EffectsHost(Engine& engine) : m_e(engine) {}

    bool LoadMask(std::string_view name, std::vector<uint8_t>& plane) override;
    bool LoadFilter(std::string_view name, CBuffer& out) override;
    void ErrorBox(std::string_view sjisText) override;
    void RedrawWindowText() override;
    void EnableSaveLoad(bool enabled) override;
    bool Pump() override;

  private:
    Engine& m_e;
};

}  // namespace qor::adapters
