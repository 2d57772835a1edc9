// From a script's sound name to an open sound on a slot: the name forms, the folders and archives
// searched in order, and the lip-sync companion files of voices.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "script/frame_control.h"
#include "sound/lip_sync.h"
#include "sound/sound_archive.h"
#include "sound/sound_manager.h"

namespace qor {

// The names a script's sound name stands for.
struct SoundNames {
    std::string given;  // as used for the lookup (cut when too long)
    std::string cog;    // empty when the name came with its extension
    std::string ogg, wav;
};

// Cuts a name that is too long (showing the engine's message) and forms the three names.
SoundNames FormSoundNames(platform::Platform& platform, std::string_view name);

// The lip-sync record the talking animation reads: the companion file of the last voice that had
// one, and when that voice started.
struct LipSync {
    bool loaded = false;
    LipSyncTimeline timeline;
    int firstMaleIndex = 8;
};

// Parses a companion file: a 20-byte header, then up to 16 spans, ended early by a pair of all ones
// which is kept, followed by the tail time. Only what was loaded is read: a tail missing from the
// file never comes due.
LipSyncTimeline ParseLipSync(std::span<const uint8_t> data);

struct LookupResult {
    int ok = 0;         // 0 on failure
    std::string found;  // the name that was found, with its extension; empty when nothing played
};

struct SoundArchives {
    ISoundArchive* bgm = nullptr;
    ISoundArchive* se = nullptr;     // also the ambient sounds
    ISoundArchive* voice = nullptr;  // set only while the voice archive's file is open
};

class SoundLookup {
  public:
    // Effects are not played while the text advance mode of `frame` skips.
    SoundLookup(platform::Platform& platform, SoundManager& manager, std::string gameDir,
                const FrameControl& frame)
        : m_platform(platform), m_manager(manager), m_gameDir(std::move(gameDir)), m_frame(frame) {}

    SoundArchives archives;

    // Loose Ogg Vorbis, loose wave, archive Ogg Vorbis, archive wave, in that order. Channel words
    // are "bgm", "env", "se" and "cv"; the ambient sounds live with the effects.
    LookupResult OpenSoundFile(std::string_view channel, int slot, const SoundNames& names);
    // The companion of a voice, loose file first, then the voice archive; true when loaded.
    bool LoadLipSync(const SoundNames& names, LipSync& record);
    // The native path of a file in a channel's folder, or empty when there is none.
    std::string LooseFile(std::string_view channel, std::string_view name) const;

  private:
    ISoundArchive* ArchiveOf(std::string_view channel) const;

    platform::Platform& m_platform;
    SoundManager& m_manager;
    std::string m_gameDir;
    const FrameControl& m_frame;
};

}  // namespace qor
