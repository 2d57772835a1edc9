// The save and load screens' host over the engine.
#include "app/adapters/save_mode_host.h"

#include "app/engine.h"

namespace qor::adapters {

bool SaveModeHost::SaveGame(int slot, std::string_view commentSjis,
                            std::span<const uint32_t> thumbnail) {
    // The comment goes into this save only.
    m_e.saveComment.assign(commentSjis);
    const bool saved = m_e.SaveGame(slot, thumbnail);
    m_e.saveComment.clear();
    return saved;
}

bool SaveModeHost::LoadGame(int slot) {
    return m_e.LoadGame(slot, /*confirm=*/false);
}

std::string SaveModeHost::MemoText() {
    return m_e.script.memoText;
}

}  // namespace qor::adapters
