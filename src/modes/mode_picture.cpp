// The mode pictures' lookup order and decoding.
#include "modes/mode_picture.h"

#include <cstring>

#include "graphics/picture.h"

namespace qor {

// Turns a picture's name into a 32-bit image in stages: the name becomes a list of sources,
// LoadResource reads through the shared load buffers, and the resulting bytes are copied out and
// decoded. Failures come back as an empty optional or false, and only LoadModePictureInto reports
// them to the user-facing loader.
std::vector<ResourceSource> ModePictureSources(CArc* archive, std::string_view name) {
    const size_t dot = name.rfind('.');
    // "save_bk.bmp" becomes "save_bk.dat"; without a dot, rfind gives npos, substr keeps the whole
    // name and ".dat" is simply appended.
    const std::string packed = std::string(name.substr(0, dot)) + ".dat";
    return {LooseSource{"grp\\" + std::string(name), Packing::Plain},
            ArchiveSource{archive, std::string(name), Packing::Plain},
            ArchiveSource{archive, packed, Packing::Packed}};
}

std::optional<std::vector<uint8_t>> LoadModePicture(ResourceState& resources,
                                                    const std::string& gameDir,
                                                    std::string_view name) {
    if (resources.buffers.large.empty()) resources.buffers.Allocate();
    const auto sources = ModePictureSources(resources.pictures, name);
    const LoadResult r = LoadResource(gameDir, sources, resources.huffman, resources.buffers.large,
                                      resources.buffers.small);
    if (r.status != LoadStatus::Loaded || r.data.empty()) return std::nullopt;
    // Copied out, so the caller's bytes do not depend on buffers that the next load uses again.
    return std::vector<uint8_t>(r.data.begin(), r.data.end());
}

bool DecodeModePicture(std::span<const uint8_t> file, CBuffer& image, const int* vectorFlag) {
    if (DecodeRunLengthPicture(file, image, vectorFlag)) return true;
    Picture p;
    DecodeOptions options;
    options.expand8 = true;
    if (DecodePicture(file, p, options) != DecodeStatus::Ok || p.kind != kKindColour ||
        p.width <= 0 || p.height <= 0)
        return false;
    // Built aside and moved in at the end, so a failed Create leaves the caller's image as it was.
    CBuffer made;
    if (!made.Create(p.width, p.height, vectorFlag)) return false;
    for (int y = 0; y < p.height; ++y) {
        uint8_t* d = made.Row(y);
        // Source rows are packed without padding: at width 100, row 2 starts at byte 800. The
        // destination goes through Row, which makes no such assumption.
        std::memcpy(d, p.pixels.data() + static_cast<size_t>(y) * p.width * 4,
                    static_cast<size_t>(p.width) * 4);
        for (int x = 0; x < p.width; ++x) d[x * 4 + 3] = 0xFF;
    }
    image = std::move(made);
    return true;
}

bool LoadModePictureInto(ResourceState& resources, PictureLoader& reporter,
                         const std::string& gameDir, std::string_view name, CBuffer& image,
                         const int* vectorFlag) {
    const auto bytes = LoadModePicture(resources, gameDir, name);
    if (!bytes) {
        reporter.ReportNotFound(name);
        return false;
    }
    if (!DecodeModePicture(*bytes, image, vectorFlag)) {
        reporter.ReportUnreadable(name, name);
        return false;
    }
    return true;
}

}  // namespace qor
