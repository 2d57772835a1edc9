// Resource lookup: name checks, the loaders' search orders and loading into the load buffers.
#include "resources/lookup.h"

#include "platform/files.h"
#include "platform/text_codec.h"

namespace qor {

// Walks the name byte by byte, with start at the current path component. In "a\..\b" the second
// backslash closes the component "..", and the name is refused.
bool IsSafeResourceName(std::string_view name) {
    if (name.empty() || name[0] == '/' || name[0] == '\\') return false;
    size_t start = 0;
    const auto dotDot = [&](size_t end) { return name.substr(start, end - start) == ".."; };
    for (size_t i = 0; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        if (c < 0x20 || c == 0x7F || c == ':') return false;
        if (platform::IsSjisLead(c)) {
            // A lead byte without a proper trail byte is refused: the text converter could take
            // the next byte (a slash, a dot) on its own.
            const auto t = i + 1 < name.size() ? static_cast<unsigned char>(name[i + 1]) : 0;
            if (t < 0x40 || t == 0x7F || t > 0xFC) return false;
            // Steps over the trail byte, so a 0x5C there neither ends a component nor moves start.
            ++i;
            continue;
        }
        if (c == '/' || c == '\\') {
            if (dotDot(i)) return false;
            start = i + 1;
        }
    }
    // The last component has no separator after it to trigger the check in the loop.
    return !dotDot(name.size());
}

// The name is not checked here; LoadResource checks each loose path when it reaches it.
std::vector<ResourceSource> ScriptSources(CArc* scripts, std::string_view name) {
    const std::string n(name);
    return {LooseSource{"txt\\" + n + ".TXT", Packing::Plain},
            LooseSource{"SCR\\" + n + ".scr", Packing::Packed},
            ArchiveSource{scripts, n + ".SCR", Packing::Packed}};
}

// The position in the list is what LoadResult::source reports: 1 means the archive here, but the
// loose packed file in ScriptSources.
std::vector<ResourceSource> SavedScriptSources(CArc* scripts, std::string_view name) {
    const std::string n(name);
    return {LooseSource{"txt\\" + n + ".TXT", Packing::Plain},
            ArchiveSource{scripts, n + ".SCR", Packing::Packed},
            LooseSource{"scr\\" + n + ".scr", Packing::Packed}};
}

// The folder must not be empty: the path would then start with a backslash, which LoadResource
// refuses as UnsafeName. The archive entry carries the file name alone.
std::vector<ResourceSource> LooseThenArchive(std::string_view folder, std::string_view file,
                                             CArc* arc, Packing packing) {
    std::string loose(folder);
    loose += '\\';
    loose += file;
    return {LooseSource{std::move(loose), packing}, ArchiveSource{arc, std::string(file), packing}};
}

namespace {

// Reads the opened source into `into`; its byte count or a failure status.
struct Raw {
    LoadStatus status;
    size_t size = 0;
};

Raw ReadLoose(const platform::RandomAccessFile& f, std::span<uint8_t> into) {
    // Compared before the size is narrowed to size_t and before anything is written.
    if (f.Size() > into.size()) return {LoadStatus::TooLarge};
    const auto size = static_cast<size_t>(f.Size());
    if (f.ReadAt(0, into.data(), size) != size) return {LoadStatus::Corrupt};
    return {LoadStatus::Loaded, size};
}

Raw ReadArchived(CArc& arc, const std::string& entry, std::span<uint8_t> into) {
    const int64_t size = arc.EntrySize(entry);
    // The buffer size is cast to signed because size may be -1; compared as unsigned, that would
    // look like an enormous entry. A -1 goes on to ReadEntry, which fails as Corrupt, as it does
    // for an empty entry.
    if (size > int64_t(into.size())) return {LoadStatus::TooLarge};
    const int64_t got = arc.ReadEntry(entry, into);
    if (got < 0) return {LoadStatus::Corrupt};
    return {LoadStatus::Loaded, size_t(got)};
}

}  // namespace

// For packed sources dest and scratch must not overlap, since unpacking reads one while writing
// the other. After a failure dest may already hold part of the data.
LoadResult LoadResource(const std::string& gameDir, std::span<const ResourceSource> sources,
                        CHuffman& huffman, std::span<uint8_t> dest, std::span<uint8_t> scratch) {
    for (size_t i = 0; i < sources.size(); ++i) {
        Raw raw{LoadStatus::NotFound};
        Packing packing;
        if (const auto* loose = std::get_if<LooseSource>(&sources[i])) {
            // An unsafe loose path ends the search at once, even if a later archive source holds
            // the entry.
            if (!IsSafeResourceName(loose->path)) return {LoadStatus::UnsafeName, {}, i};
            auto file = platform::RandomAccessFile::Open(platform::GamePath(gameDir, loose->path));
            if (!file) continue;
            packing = loose->packing;
            raw = ReadLoose(*file, packing == Packing::Plain ? dest : scratch);
        } else {
            const auto& archived = std::get<ArchiveSource>(sources[i]);
            // Find also gives -1 for an archive whose file is closed, so that source is skipped
            // like a null one.
            if (!archived.arc || archived.arc->Find(archived.entry) < 0) continue;
            packing = archived.packing;
            // The packed bytes must fit scratch by themselves; if they don't, the result is
            // TooLarge even when the unpacked data would fit dest.
            raw = ReadArchived(*archived.arc, archived.entry,
                               packing == Packing::Plain ? dest : scratch);
        }
        if (raw.status != LoadStatus::Loaded) return {raw.status, {}, i};
        if (packing == Packing::Plain) return {LoadStatus::Loaded, dest.first(raw.size), i};
        const std::span<const uint8_t> packed = scratch.first(raw.size);
        const auto declared = PackedSize(packed);
        // Unpack returns -1 both for a size beyond dest and for a broken stream; testing the
        // declared size first lets the two be reported apart. A stream too short to declare a size
        // goes on to Unpack and ends as Corrupt.
        if (declared && *declared > dest.size()) return {LoadStatus::TooLarge, {}, i};
        const int64_t n = huffman.Unpack(packed, dest);
        if (n < 0) return {LoadStatus::Corrupt, {}, i};
        return {LoadStatus::Loaded, dest.first(size_t(n)), i};
    }
    // The index is one past the last source, so it cannot be mistaken for a source that opened.
    return {LoadStatus::NotFound, {}, sources.size()};
}

}  // namespace qor
