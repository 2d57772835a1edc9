// The picture loader's lookup order, load-buffer use, decoding and failure messages.
#include "graphics/picture_loader.h"

#include "base/ascii.h"
#include "platform/text_codec.h"

namespace qor {

namespace {

// Finds a picture by name among loose files and archive entries, loads it through shared buffers,
// decodes it and shows a message box when that fails. LoadPicture builds its candidates with
// PictureSources, passes the bytes to DecodePicture and finally sets the name and mono colours.
// Failures go through Report, which remembers names so that a picture requested repeatedly does
// not bring up box after box. LoadWholeFile uses the same buffers but returns the raw bytes.
constexpr std::string_view kBadPicture = "不正なグラフィック指定：";

}  // namespace

Packing PictureFilePacking(std::string_view file) {
    const size_t dot = file.rfind('.');
    // Exactly three characters must follow the last dot: A.DAT counts as packed, a.data as plain.
    if (dot == std::string_view::npos || file.size() - dot != 4) return Packing::Plain;
    return AsciiLower(file.substr(dot + 1)) == "dat" ? Packing::Packed : Packing::Plain;
}

std::vector<ResourceSource> PictureSources(CArc* archive, std::string_view name) {
    std::vector<std::string> files;
    if (name.find('.') != std::string_view::npos) {
        files.emplace_back(name);
    } else {
        // A name without a dot gives six candidates: the three extensions under GRP, then the same
        // three in the archive. A name with a dot gives two.
        for (const char* ext : {".abm", ".bmp", ".dat"}) files.push_back(std::string(name) + ext);
    }
    std::vector<ResourceSource> sources;
    for (const std::string& f : files)
        sources.push_back(LooseSource{"GRP\\" + f, PictureFilePacking(f)});
    for (const std::string& f : files)
        sources.push_back(ArchiveSource{archive, f, PictureFilePacking(f)});
    return sources;
}

void PictureLoader::ReportNotFound(std::string_view name) {
    ReportArchiveOnce();
    Report("ファイルオープンエラー", name, name);
}

void PictureLoader::ReportUnreadable(std::string_view name, std::string_view what) {
    Report("ファイルリードエラー", name, what);
}

void PictureLoader::Report(std::string_view captionUtf8, std::string_view name,
                           std::string_view what) {
    // The key is the lower-case name alone, so a second failure of the same picture stays silent
    // even if its cause differs.
    if (!m_reported.insert(AsciiLower(name)).second) return;
    m_platform.boxes().Show(Sjis(captionUtf8), Sjis(kBadPicture) + std::string(what),
                            platform::BoxButtons::Ok, platform::BoxIcon::None);
}

void PictureLoader::ReportArchiveOnce() {
    if (m_archiveReported || m_res.grpArc.IsOpen()) return;
    m_archiveReported = true;
    // With no archive file but a GRP folder present, the game can run on loose files, so nothing
    // is shown. The flag is already set, so this is decided once.
    if (!platform::FileExists(platform::GamePath(m_gameDir, kPictureArchive)) &&
        platform::IsDirectory(platform::GamePath(m_gameDir, "GRP")))
        return;
    m_platform.boxes().Show(Sjis("エラー"),
                            ArchiveProblem(m_gameDir, "画像アーカイブ", kPictureArchive),
                            platform::BoxButtons::Ok, platform::BoxIcon::None);
}

int PictureLoader::LoadPicture(Picture& pic, std::string_view name, CArc* archive, int loadMode,
                               int applyMono, int expand8) {
    // The object keeps the name in a 20-byte field; a longer one cannot be the picture asked for.
    if (name.empty() || name.size() >= kPictureNameSize) {
        ReportNotFound(name);
        return 0;
    }
    // The buffers are allocated by the first load that finds them empty, and later loads share
    // them.
    if (m_res.buffers.large.empty()) m_res.buffers.Allocate();
    const std::vector<ResourceSource> sources = PictureSources(archive, name);
    const LoadResult r =
        LoadResource(m_gameDir, sources, m_res.huffman, m_res.buffers.large, m_res.buffers.small);
    // Where a failure happened, as the message names it: a loose file by its full path.
    auto where = [&]() -> std::string {
        // The index can lie past the list, and archive entries have no path; both fall back to the
        // picture's name.
        if (r.source < sources.size())
            if (const auto* loose = std::get_if<LooseSource>(&sources[r.source])) {
                const std::string path = platform::GamePath(m_gameDir, loose->path);
                const auto sjis = platform::Utf8ToSjis(path);
                return sjis ? *sjis : path;
            }
        return std::string(name);
    };
    switch (r.status) {
        case LoadStatus::Loaded:
            break;
        case LoadStatus::NotFound:
        case LoadStatus::UnsafeName:
            ReportNotFound(name);
            return 0;
        case LoadStatus::TooLarge:
        case LoadStatus::Corrupt:
            ReportUnreadable(name, where());
            return 0;
    }
    DecodeOptions options;
    options.mask = loadMode == kLoadModeMask;
    options.expand8 = expand8 != 0;
    // DecodePicture leaves pic untouched on failure, so the object keeps showing its previous
    // picture.
    if (DecodePicture(r.data, pic, options) != DecodeStatus::Ok) {
        ReportUnreadable(name, where());
        return 0;
    }
    // DecodePicture carries the old name over, so the new one is set here, after success.
    pic.name = std::string(name);
    pic.currentSequence = pic.currentStep = 0;
    // Index kinds are skipped inside, so a kind 8 picture is recoloured only if expand8 has made
    // it kind 24.
    if (applyMono == 1) ApplyMono(pic, monoMode);
    return 1;
}

std::optional<std::vector<uint8_t>> PictureLoader::LoadWholeFile(std::string_view name) {
    if (m_res.buffers.large.empty()) m_res.buffers.Allocate();
    const auto sources = LooseThenArchive("grp", name, m_res.pictures, Packing::Plain);
    const LoadResult r =
        LoadResource(m_gameDir, sources, m_res.huffman, m_res.buffers.large, m_res.buffers.small);
    // Failure is returned silently, without the message boxes of LoadPicture.
    if (r.status != LoadStatus::Loaded) return std::nullopt;
    // Copied out so that the result does not depend on buffers the next load uses again.
    return std::vector<uint8_t>(r.data.begin(), r.data.end());
}

}  // namespace qor
