// Script file lookup through the resource layer.
#include "script/script_file.h"

#include "resources/lookup.h"

namespace qor {

// Fetches a script by name through the resource layer and returns its text with a status. The name
// is checked first, then the candidate sources are tried with the shared buffers, and the load
// result is translated into the script's own status; text is filled only on success.
ScriptFile ReadScriptFile(const std::string& gameDir, ResourceState& resources,
                          std::string_view name) {
    ScriptFile out;
    if (!IsSafeResourceName(name)) {
        out.status = ScriptFileStatus::UnsafeName;
        return out;
    }
    // The buffers are allocated at the first load and reused afterwards; LoadResource is handed
    // them, so this comes first.
    if (resources.buffers.small.empty()) resources.buffers.Allocate();
    const auto sources = ScriptSources(resources.scripts, name);
    const LoadResult r = LoadResource(gameDir, sources, resources.huffman, resources.buffers.small,
                                      resources.buffers.large);
    switch (r.status) {
        case LoadStatus::Loaded:
            out.status = ScriptFileStatus::Loaded;
            // The bytes are copied, so the text does not depend on the shared buffers.
            out.text.assign(reinterpret_cast<const char*>(r.data.data()), r.data.size());
            break;
        case LoadStatus::NotFound:
            out.status = ScriptFileStatus::Missing;
            break;
        case LoadStatus::UnsafeName:
            out.status = ScriptFileStatus::UnsafeName;
            break;
        case LoadStatus::TooLarge:
            out.status = ScriptFileStatus::TooLarge;
            break;
        case LoadStatus::Corrupt:
            out.status = ScriptFileStatus::Corrupt;
            break;
    }
    return out;
}

}  // namespace qor
