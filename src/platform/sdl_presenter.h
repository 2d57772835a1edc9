// Putting the window's 800x600 picture on screen: through an accelerated renderer and a streaming
// texture, or, where the only renderer would be a CPU rasteriser, straight into the window's
// surface, updating only the rectangles that changed.
#pragma once

#include <memory>
#include <vector>

#include "platform/video.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Rect;

namespace qor::platform {

class SdlPresenter {
  public:
    virtual ~SdlPresenter() = default;
    // The rectangle of `picture` (800x600, B, G, R, X, pitch 800) changed.
    virtual void Changed(const uint32_t* picture, Rect r) = 0;
    // Everything changed since the last present (exposure, a box over the picture).
    virtual void ChangedAll() = 0;
    // Shows what changed since the last present; `fit` scales the picture into that rectangle on
    // black when given.
    virtual void Present(const uint32_t* picture, const SDL_Rect* fit) = 0;
    // A renderer and a texture holding the picture, for boxes drawn over it; null when none can be
    // made. `PresentBox` shows what a box drew with them.
    virtual SDL_Renderer* BoxRenderer(const uint32_t* picture, SDL_Texture*& texture) = 0;
    virtual void PresentBox() = 0;
    virtual const char* Name() const = 0;
};

// The presenter a new window gets: QOR_RENDERER=software or accelerated chooses; otherwise the
// software path when the display offers no direct rendering (a virtual X server, where GL would
// be a CPU rasteriser). Null when neither can be made.
std::unique_ptr<SdlPresenter> CreatePresenter(SDL_Window* window);

}  // namespace qor::platform
