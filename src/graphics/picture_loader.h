// Finding and loading pictures: loose files in the game folder's GRP folder before entries of
// the picture archive, through the shared load buffers, with the loader's messages.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/picture.h"
#include "platform/platform.h"
#include "resources/lookup.h"
#include "resources/resource_state.h"

namespace qor {

inline constexpr int kLoadModeMask = 6;

// The sources a picture name is looked for in: with a period only the name itself, otherwise
// name.abm, name.bmp and name.dat; all loose files first, then the archive in the same order.
// ".dat" files are packed.
std::vector<ResourceSource> PictureSources(CArc* archive, std::string_view name);
// How a picture file of that name is read: packed for ".dat" in any case, plain otherwise.
Packing PictureFilePacking(std::string_view file);

class PictureLoader {
  public:
    PictureLoader(platform::Platform& platform, ResourceState& resources, std::string gameDir)
        : m_platform(platform), m_res(resources), m_gameDir(std::move(gameDir)) {}

    // Loads `name` into `pic`: load mode 6 makes a transition mask; applyMono 1 converts the
    // picture when the mono mode is on; expand8 makes a kind-8 picture 32-bit. 1 on success; on
    // failure the message is shown and the object keeps its previous picture.
    int LoadPicture(Picture& pic, std::string_view name, CArc* archive, int loadMode, int applyMono,
                    int expand8);
    // The whole of "grp\NAME" or, when there is no such file, the archive entry NAME.
    std::optional<std::vector<uint8_t>> LoadWholeFile(std::string_view name);

    // The mono mode of the "mono" command: -1 off, else the conversion to apply.
    int monoMode = -1;

  private:
    void Report(std::string_view caption, std::string_view what);

    platform::Platform& m_platform;
    ResourceState& m_res;
    std::string m_gameDir;
};

}  // namespace qor
