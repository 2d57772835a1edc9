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
struct SDL_Surface;

namespace qor::platform {

// The menu bar's picture as it shows while closed: across the window's top, over the picture.
struct BarPicture {
    const uint32_t* pixels = nullptr;  // B, G, R, X, pitch `width`
    int width = 0, height = 0;
};

class SdlPresenter {
  public:
    virtual ~SdlPresenter() = default;
    // The rectangle of `picture` (800x600, B, G, R, X, pitch 800) changed.
    virtual void Changed(const uint32_t* picture, Rect r) = 0;
    // Everything changed since the last present (exposure, a box over the picture, the bar).
    virtual void ChangedAll() = 0;
    // Shows what changed since the last present: the picture at `where` in the window (scaled
    // into it on black when it is not 800x600) and the bar, when given, over the window's top.
    virtual void Present(const uint32_t* picture, const SDL_Rect& where, const BarPicture* bar) = 0;
    // Shows a whole frame of the window's size that the window's controls drew (a menu, a
    // dialog or a box over the picture); the next present shows everything again.
    virtual void PresentFrame(SDL_Surface* frame) = 0;
    virtual const char* Name() const = 0;
};

// The presenter a new window gets: QOR_RENDERER=software or accelerated chooses; otherwise the
// software path when the display offers no direct rendering (a virtual X server, where GL would
// be a CPU rasteriser). Null when neither can be made.
std::unique_ptr<SdlPresenter> CreatePresenter(SDL_Window* window);

}  // namespace qor::platform
