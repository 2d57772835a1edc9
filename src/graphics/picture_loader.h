// Finding and loading pictures: loose files in the game folder's GRP folder before entries of
// the picture archive, through the shared load buffers, with the loader's messages.
#pragma once

#include <optional>
#include <set>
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

    // The messages of a picture not found and of one found but unreadable (`what` is the file
    // that failed): "不正なグラフィック指定：" and the name or the file, under the caption
    // "ファイルオープンエラー" or "ファイルリードエラー". A name is reported once a run, however
    // often it is asked for: it stays missing or bad until the game folder changes.
    void ReportNotFound(std::string_view name);
    void ReportUnreadable(std::string_view name, std::string_view what);

    // The mono mode of the "mono" command: -1 off, else the conversion to apply.
    int monoMode = -1;

  private:
    void Report(std::string_view captionUtf8, std::string_view name, std::string_view what);
    // Once, before the first picture not found: that the picture archive is missing or cannot be
    // read, unless the game keeps its pictures as loose files only.
    void ReportArchiveOnce();

    platform::Platform& m_platform;
    ResourceState& m_res;
    std::string m_gameDir;
    std::set<std::string> m_reported;  // the names reported, in lower case
    bool m_archiveReported = false;
};

}  // namespace qor
