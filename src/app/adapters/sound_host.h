// The sound channels' host over the engine: the text speed and skip settings, the read marks, the
// scene's talking sprites, and the script variables "bgm" and "cv".
#pragma once

#include "sound/sound_host.h"

namespace qor {
class Engine;
}

namespace qor::adapters {

class SoundHost final : public ISoundHost {
  public:
    explicit SoundHost(Engine& engine) : m_e(engine) {}

    int TextSpeed() override;
    bool SkipReadOnly() override;
    bool CurrentLineIsNew() override;
    void MarkCurrentLineRead() override;
    bool AnyTalkingSprite() override;
    void StartTalking(std::string_view spritePrefix) override;
    void StopTalking() override;
    VarKind BgmKind() override;
    std::string BgmString() override;
    void SetBgmString(std::string_view v) override;
    void SetBgmInteger(int32_t v) override;
    std::optional<std::string> Cv() override;
    void SetCv(std::string_view v) override;

  private:
    Engine& m_e;
};

}  // namespace qor::adapters
