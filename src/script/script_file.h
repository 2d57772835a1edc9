// Finding a script file by name: the plain text file, the packed file, then the script archive.
#pragma once

#include <string>
#include <string_view>

#include "resources/resource_state.h"

namespace qor {

enum class ScriptFileStatus { Loaded, Missing, TooLarge, Corrupt, UnsafeName };

struct ScriptFile {
    ScriptFileStatus status = ScriptFileStatus::Missing;
    std::string text;  // Shift-JIS, when loaded
};

// Looks in "txt\NAME.TXT", "SCR\NAME.scr" (packed) and the archive entry "NAME.SCR" (packed), in
// that order, through the load buffers.
ScriptFile ReadScriptFile(const std::string& gameDir, ResourceState& resources,
                          std::string_view name);

}  // namespace qor
