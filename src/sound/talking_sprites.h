// The talking animation of the character sprites: the cell-animation sprites whose talking
// sequences run while their voice plays.
#pragma once

#include <string_view>

#include "graphics/scene_tables.h"

namespace qor {

// Whether a shown sprite is a cell animation (the kind that can talk).
bool AnyTalkingSprite(const SceneTables& tables);
// Sets (or clears) the running flag of the talking sequences, those played once, of each shown
// cell-animation sprite whose name begins with `prefix` (ASCII case ignored) not followed by a
// digit; an empty prefix stands for every such sprite.
void SetTalking(SceneTables& tables, std::string_view prefix, bool running);

}  // namespace qor
