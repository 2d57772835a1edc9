// The sound subsystem's program-wide state, owned by the engine core: settings, the manager with
// its slots and feeders, the lookup and the channels.
#pragma once

#include <memory>
#include <string>

#include "platform/platform.h"
#include "resources/resource_state.h"
#include "script/frame_control.h"
#include "sound/arc_sound_archive.h"
#include "sound/sound_channels.h"
#include "sound/sound_host.h"
#include "sound/sound_lookup.h"
#include "sound/sound_manager.h"

namespace qor {

struct SoundSystem {
    SoundSystem(platform::Platform& platform, FrameControl& frame, const std::string& gameDir,
                ISoundHost& host)
        : manager(platform, settings, channels),
          lookup(platform, manager, gameDir, frame),
          channels(platform, settings, manager, lookup, frame, host) {}

    // The slots stop while the channels they report to still exist.
    ~SoundSystem() { manager.ReleaseSound(); }

    // The music, effect and voice archives of the engine; the voice one is opened per voice.
    void UseArchives(ResourceState& r) {
        bgmArchive = std::make_unique<ArcSoundArchive>(r.bgmArc);
        seArchive = std::make_unique<ArcSoundArchive>(r.seArc);
        cvArchive = std::make_unique<ArcSoundArchive>(r.cvArc, &r.voices);
        lookup.archives.bgm = bgmArchive.get();
        lookup.archives.se = seArchive.get();
        channels.SetVoiceArchive(cvArchive.get());
    }

    SoundSettings settings;
    std::unique_ptr<ArcSoundArchive> bgmArchive, seArchive, cvArchive;
    SoundManager manager;
    SoundLookup lookup;
    SoundChannels channels;
};

}  // namespace qor
