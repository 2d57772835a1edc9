// Where loaders look for a resource (loose files in the game folder, then an archive entry) and
// how its bytes reach the load buffers.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "resources/arc.h"
#include "resources/huffman.h"

namespace qor {

enum class Packing : uint8_t { Plain, Packed };

// A file relative to the game folder, in Shift-JIS with either slash, matched ignoring case.
struct LooseSource {
    std::string path;
    Packing packing = Packing::Plain;
};
// An entry of an archive; a null archive (the voice archive while its file is closed) is skipped.
struct ArchiveSource {
    CArc* arc = nullptr;
    std::string entry;
    Packing packing = Packing::Plain;
};
using ResourceSource = std::variant<LooseSource, ArchiveSource>;

// True when a name from a script or a save stays inside the game folder once it becomes part of a
// path: not empty, not absolute, no drive, no ".." component, no control bytes, no broken
// two-byte character. The second byte of a two-byte Shift-JIS character may be a backslash and is
// not taken as a separator.
bool IsSafeResourceName(std::string_view sjisName);

// Lookup orders. Scripts: "txt\NAME.TXT" (plain), "SCR\NAME.scr" (packed), entry "NAME.SCR"
// (packed). A script reloaded by a saved game asks the archive before the loose packed file.
std::vector<ResourceSource> ScriptSources(CArc* scripts, std::string_view name);
std::vector<ResourceSource> SavedScriptSources(CArc* scripts, std::string_view name);
// A loose file in `folder` named `file`, then the same name in the archive.
std::vector<ResourceSource> LooseThenArchive(std::string_view folder, std::string_view file,
                                             CArc* arc, Packing packing);

enum class LoadStatus {
    Loaded,
    NotFound,    // no source opened
    UnsafeName,  // a loose path would leave the game folder
    TooLarge,    // the bytes or the unpacked size exceed the buffer
    Corrupt,  // a short read, an empty entry, an entry outside its archive, a broken packed stream
};

struct LoadResult {
    LoadStatus status = LoadStatus::NotFound;
    std::span<uint8_t> data;  // inside `dest` when loaded
    size_t source = 0;        // index of the source that opened
};

// Tries the sources in order and loads the first one that opens: plain bytes go straight into
// `dest`; packed bytes are read into `scratch` and unpacked into `dest`. A source that opens but
// cannot be loaded ends the search with its failure; it does not fall through to the next one.
LoadResult LoadResource(const std::string& gameDir, std::span<const ResourceSource> sources,
                        CHuffman& huffman, std::span<uint8_t> dest, std::span<uint8_t> scratch);

}  // namespace qor
