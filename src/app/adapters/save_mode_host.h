// The save and load screens' host over the engine: saving and loading games, the memo text.
#pragma once

#include "modes/save_mode.h"

namespace qor {
class Engine;
}

namespace qor::adapters {

class SaveModeHost final : public ISaveModeHost {
  public:
    explicit SaveModeHost(Engine& engine) : m_e(engine) {}

    bool SaveGame(int slot, std::string_view commentSjis,
                  std::span<const uint32_t> thumbnail) override;
    bool LoadGame(int slot) override;
    std::string MemoText() override;

  private:
    Engine& m_e;
};

}  // namespace qor::adapters
