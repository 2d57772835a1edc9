// The window skin: the name plate and the two cell pictures, loaded once before the first frame.
#include "app/window_skin.h"

#include <algorithm>

#include "platform/text_codec.h"

namespace qor {

namespace {

// A skin picture by its full name, quietly: the skin's own messages say what went wrong.
// 1 loaded; 0 not found or not readable; -1 read but not an image of pixels.
int LoadSkinPicture(PictureLoader& pictures, std::string_view file, Picture& pic, bool pixels) {
    const auto data = pictures.LoadWholeFile(file);
    if (!data) return 0;
    Picture decoded;
    DecodeOptions options;
    options.expand8 = pixels;
    if (DecodePicture(*data, decoded, options) != DecodeStatus::Ok) return 0;
    // A cell is copied as 32-bit pixels; the plate draws by its kind.
    const bool colour = decoded.kind == kKindColour || decoded.kind == kKindRunLength;
    const size_t bytes =
        size_t(std::max<int>(decoded.width, 0)) * std::max<int>(decoded.height, 0) * 4;
    const bool drawable =
        bytes > 0 && decoded.kind != 0 && (!pixels || (colour && decoded.pixels.size() >= bytes));
    if (!drawable) return -1;
    decoded.name = std::string(file);
    pic = std::move(decoded);
    return 1;
}

}  // namespace

void LoadWindowSkin(WindowCells& cells, Scene& scene, PictureLoader& pictures,
                    platform::Platform& platform) {
    auto report = [&platform](std::string_view textUtf8) {
        platform.boxes().Show(Sjis("メッセージ"), Sjis(textUtf8), platform::BoxButtons::Ok,
                              platform::BoxIcon::None);
    };
    Picture plate;
    switch (LoadSkinPicture(pictures, "namewnd1.abm", plate, false)) {
        case 1:
            static_cast<Picture&>(scene.NamePlate()) = std::move(plate);
            break;
        case 0:
            report("名前ウインドウデータの読み込みに失敗しました。");
            break;
        default:
            report("NameWnd Surface の作成に失敗しました。");
            break;
    }
    struct Cell {
        const char* file;
        Picture& pic;
        bool& loaded;
    };
    for (Cell c : {Cell{"msgcell1.bmp", cells.message, cells.messageLoaded},
                   Cell{"namecell1.bmp", cells.name, cells.nameLoaded}}) {
        const int r = LoadSkinPicture(pictures, c.file, c.pic, true);
        c.loaded = r == 1;
        if (r == 0) report("セルＢＭＰデータの読み込みに失敗しました。");
        if (r < 0) report("セル Surface の作成に失敗しました。");
    }
}

}  // namespace qor
