// The sound channels above the slots: requests, the remembered names and modes, fades, ducking
// under voices, the end of a sound, voices by character with lip-sync, group switches and the
// commands.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

#include "persistence/save_file.h"
#include "platform/platform.h"
#include "script/frame_control.h"
#include "sound/sound_host.h"
#include "sound/sound_lookup.h"
#include "sound/sound_manager.h"

namespace qor {

// Modes: 0 none, 1 once, 2 loop; se mode 3 is once with the script waiting for effect 0. The modes
// are atomic because the feeders read them when a looping sound wraps.
struct ChannelMemory {
    std::atomic<int32_t> bgmMode{0};
    int32_t reservedWord = 0;  // kept and saved, never set by the engine
    std::string bgmName;
    std::atomic<int32_t> seMode{0};
    std::string seName;
    std::atomic<int32_t> envMode{0};
    std::string envName;
};

struct FadeRecord {
    int32_t flag = 0;
    uint32_t start = 0;
    int32_t duration = 0;
    int32_t range = 0;
};

// Also the scene's source of the current voice's lip-sync timing.
class SoundChannels : public ILipSyncSource, public IVoiceStopListener {
  public:
    SoundChannels(platform::Platform& platform, SoundSettings& settings, SoundManager& manager,
                  SoundLookup& lookup, FrameControl& frame, ISoundHost& host);

    // Channel "bgm", "env", "se" or "cv"; 1 when handled (also when the group is off or the
    // voice filtered), 0 on failure.
    int SoundRequest(std::string_view channel, std::string_view name, int mode, int index);
    void StopChannelSlot(int slot);
    void StopAllEffects();
    // The sound-end message; stale ones (of a sound replaced since) are dropped.
    void OnSoundEnd(int slot, uint32_t generation);
    // Once per frame: fades, ducking, messages the feeders left.
    void SoundFrameStep();
    void VoiceStopOnClick();
    void LipSyncStart(std::string_view name);
    void LipSyncStop();

    // Script commands.
    void CmdCv(std::string_view prefix);
    void CmdBgmOn(std::string_view name, int once);
    void CmdBgmOnNumber(int32_t number);
    void CmdBgmOff(int immediate, int timeMs);
    void CmdEnvOn(std::string_view name, int once);
    void CmdEnvOff(int immediate, int timeMs);
    void CmdSeOn(std::string_view name, int mode, int index);
    void CmdSeOff(int index);
    void CmdCvOn(std::string_view name);
    void CmdCvOff();

    // The voice tag of message text: "cv" followed by the number. Returns the voice name, or
    // empty when "cv" was never set (its message was shown).
    std::string VoiceFromText(std::string_view number);
    // A voice replayed from the backlog.
    void ReplayVoice(std::string_view name);

    // The sound dialog's switches and sliders.
    void SetMusicOn(bool on);
    void SetVoiceOn(bool on);
    void SetEffectsOn(bool on);
    void SetMusicVolume(int32_t v);
    void SetVoiceVolume(int32_t v);
    void SetEffectVolume(int32_t v);

    // The return to the title, and loading a game.
    void BackToTitle();
    SavedChannels Save() const;
    void Load(const SavedChannels& saved);

    ChannelMemory& Memory() { return m_memory; }
    const FadeRecord& Fade(int slot) const { return m_fades[slot]; }
    const LipSync& LipSyncRecord() const { return m_lipSync; }
    // The timing while a voice with a companion file plays, else null.
    const LipSyncTimeline* Current() override;
    int CurrentVoiceIndex() const { return m_voiceIndex; }
    const std::string& LastVoiceName() const { return m_lastVoiceName; }
    void SetLastVoiceName(std::string_view name);
    VoiceTables& Tables() { return m_tables; }
    // The voice archive, whose file is opened for each voice and closed when it stops.
    void SetVoiceArchive(ISoundArchive* archive) { m_voiceArchive = archive; }

  private:
    int ClassifyVoice(std::string_view oggName) const;  // voice index
    void FadeOrStop(int slot, int immediate, int timeMs);
    void ReleaseEffectWait();
    void ForgetChannel(int slot);
    bool Skipping() const;  // text advance 4 or 8
    bool TextShownNormally() const;
    void VoiceStopped(bool wasActive, bool endPosted) override;

    platform::Platform& m_platform;
    SoundSettings& m_settings;
    SoundManager& m_manager;
    SoundLookup& m_lookup;
    FrameControl& m_frame;
    ISoundHost& m_host;
    VoiceTables m_tables;
    ChannelMemory m_memory;
    std::array<FadeRecord, kSlotCount> m_fades{};
    LipSync m_lipSync;
    int m_voiceIndex = 127;
    std::string m_lastVoiceName;
    ISoundArchive* m_voiceArchive = nullptr;  // the voice archive (open or not)
};

}  // namespace qor
