// The script's sound commands, registered with the script engine's command registry.
#pragma once

#include "script/command_registry.h"
#include "sound/sound_channels.h"

namespace qor {

// bgm, env and se have no handler (they do nothing).
void RegisterSoundCommands(CommandRegistry& registry, SoundChannels& channels);

}  // namespace qor
