// The sound manager: nineteen slots, each a two-second looping stream buffer refilled one second at
// a time by its own feeder thread, on the mixer that the audio output pulls.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/critical_section.h"
#include "platform/platform.h"
#include "platform/thread.h"
#include "sound/decoders.h"
#include "sound/mixer.h"
#include "sound/sound_archive.h"

namespace qor {

inline constexpr int kSlotBgm = 0, kSlotEnv = 1, kSlotVoice = 2, kSlotFirstEffect = 3;
inline constexpr size_t kSlotNameBytes = 16;

// Group volumes and switches, kept with the system settings and changed by the sound dialog.
struct SoundSettings {
    int32_t musicVolume = 0, voiceVolume = 0, effectVolume = 0;  // volume values
    int32_t musicOn = 1, voiceOn = 1, effectOn = 1;
    int32_t fadeMusic = 1;
    int32_t lowerMusicDuringVoice = 1;
    int32_t stopVoiceOnClick = 0;
    int32_t voiceGroups = 3;  // bit 0 male, bit 1 female
    std::array<int32_t, 128> characterVolume{};
    std::array<int32_t, 128> characterOn;
    SoundSettings() { characterOn.fill(1); }
};

// A file to put on a slot: a loose file, or an entry of an archive.
struct SoundFile {
    std::string name;  // Shift-JIS: the base name of the loose file, or the entry name
    std::string path;  // native path of the loose file; empty for an archive entry
    ISoundArchive* archive = nullptr;
};

class SoundManager;

// Told when slot 2 (the voice) is stopped: whether a sound was on it, and whether its end had been
// posted (the talking animation ends then). The sound channels listen.
class IVoiceStopListener {
  public:
    virtual ~IVoiceStopListener() = default;
    virtual void VoiceStopped(bool wasActive, bool endPosted) = 0;
};

class CSoundFeeder final : public CThread {
  public:
    CSoundFeeder(platform::IClock& clock, SoundManager& manager, int slot)
        : CThread(clock), m_manager(manager), m_slot(slot) {}
    ~CSoundFeeder() override { Stop(); }
    void Stop() override;

  protected:
    int Run() override;

  private:
    SoundManager& m_manager;
    int m_slot;
};

struct SoundSlot {
    std::array<char, kSlotNameBytes> name{};  // the slot is active while name[0] is not 0
    std::atomic<bool> active{false};          // the same, for the feeder
    int endHalf = -1;                         // half holding the end of a non-looping sound
    std::atomic<int> endPosted{0};
    uint32_t generation = 0;  // counts starts; carried by the sound-end message
    std::unique_ptr<SlotReader> source;
    ISoundArchive* archive = nullptr;
    int32_t volume = 0;  // last volume value applied
    CCriticalSection feederLock;
    std::unique_ptr<CSoundFeeder> feeder;

    bool Active() const { return name[0] != 0; }
    std::string_view Name() const { return {name.data()}; }
};

class SoundManager {
  public:
    SoundManager(platform::Platform& platform, const SoundSettings& settings,
                 IVoiceStopListener& voiceStops);
    ~SoundManager();
    SoundManager(const SoundManager&) = delete;
    SoundManager& operator=(const SoundManager&) = delete;

    // Starts the feeders and the output; 1 on success, 0 when sound stays unavailable.
    int InitSound();
    void ReleaseSound();
    bool Available() const { return m_available; }

    // 1 when the file plays; 0 when it is the sound already playing there or it could not open.
    int PlaySlot(const SoundFile& file, int slot);
    int StopSlot(int slot);
    int SetSlotVolume(int32_t v, int slot);
    // The volume value of a slot's group (voice: master combined with the current character).
    int32_t GroupVolume(int slot) const;
    int32_t BaseVolume(int slot) const;  // the group value without the character

    SoundSlot& Slot(int i) { return m_slots[i]; }
    const SoundSlot& Slot(int i) const { return m_slots[i]; }
    Mixer& GetMixer() { return m_mixer; }

    // Which slots loop: a mode that the channel layer keeps, 2 meaning loop. Read by the feeders
    // when they refill, so a change takes effect at the next wrap.
    void SetLoopMode(int slot, const std::atomic<int32_t>* mode) { m_loopMode[slot] = mode; }
    void SetCharacterVolume(int32_t c) { m_characterVolume = c; }

    // Messages a feeder could not show itself; the main thread shows them.
    void ShowPendingMessages();

  private:
    friend class CSoundFeeder;
    void Feed(int slot, uint32_t events);
    int RefillHalf(int slot, int h);
    // Reads into dst until it is full or the sound ends, rewinding a looping sound.
    size_t ReadFrames(int slot, std::span<int16_t> dst);
    bool Loops(int slot) const;
    void CloseSource(int slot);
    void Defer(std::string_view caption, std::string_view text);

    platform::Platform& m_platform;
    const SoundSettings& m_settings;
    IVoiceStopListener& m_voiceStops;
    Mixer m_mixer;
    std::array<SoundSlot, kSlotCount> m_slots;
    std::array<const std::atomic<int32_t>*, kSlotCount> m_loopMode{};
    int32_t m_characterVolume = 0;
    std::atomic<bool> m_available{false};  // also read by the feeders
    bool m_outputOpen = false;
    std::mutex m_deferredMutex;
    std::vector<std::pair<std::string, std::string>> m_deferred;
};

}  // namespace qor
