// The program modes' pictures: found as loose files of the game's grp folder or in the picture
// archive, and decoded into a 32-bit image of their own size.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/buffer.h"
#include "graphics/picture_loader.h"
#include "resources/resource_state.h"

namespace qor {

// The sources in their order: "grp\NAME", the archive's entry NAME, then the archive's entry NAME
// with its extension made ".dat" (packed). A loose file that opens but cannot be read, or is
// empty, ends the search.
std::vector<ResourceSource> ModePictureSources(CArc* archive, std::string_view name);

// The bytes of the picture `name` ("save_bk.bmp"); nothing when it cannot be found or read.
std::optional<std::vector<uint8_t>> LoadModePicture(ResourceState& resources,
                                                    const std::string& gameDir,
                                                    std::string_view name);

// Decodes a picture file into `image`, remade at the picture's size: run-length pictures with
// their alpha, the other kinds opaque. False, `image` left alone, for anything else.
bool DecodeModePicture(std::span<const uint8_t> file, CBuffer& image, const int* vectorFlag);

// Both, with the picture loader's message when the picture is missing or bad; false then.
bool LoadModePictureInto(ResourceState& resources, PictureLoader& reporter,
                         const std::string& gameDir, std::string_view name, CBuffer& image,
                         const int* vectorFlag);

}  // namespace qor
