// The window skin the text is shown with: the name plate "namewnd1.abm" (the scene draws it) and
// the cell pictures "msgcell1.bmp" under the highlighted choice and "namecell1.bmp" under the name.
#pragma once

#include "graphics/picture.h"
#include "graphics/picture_loader.h"
#include "platform/platform.h"
#include "scene/scene.h"

namespace qor {

// The cell pictures, each with whether it loaded.
struct WindowCells {
    Picture message, name;
    bool messageLoaded = false, nameLoaded = false;
};

// Loads the skin once before the first frame. A picture that is missing or cannot be used is
// reported ("メッセージ") and left out: no plate, or text over the plain window.
void LoadWindowSkin(WindowCells& cells, Scene& scene, PictureLoader& pictures,
                    platform::Platform& platform);

}  // namespace qor
