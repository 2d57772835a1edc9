// What every program mode needs of the engine above it, and the subsystems below it that the modes
// share. The engine implements IModeHost with an adapter; tests with a fake.
#pragma once

#include <string>

#include "base/geometry.h"
#include "graphics/buffer.h"
#include "graphics/picture_loader.h"
#include "graphics/virtual_screen.h"
#include "input/key_manager.h"
#include "platform/platform.h"
#include "resources/resource_state.h"
#include "text/anti_font.h"

namespace qor {

class IModeHost {
  public:
    virtual ~IModeHost() = default;
    // One pass of the frame loop's message handling and pacing: the window's messages reach the
    // running mode through the window's hook list. False once the program closes.
    virtual bool Pump() = 0;
    // The sound's work of a frame: fades and sound ends go on while a mode runs.
    virtual void SoundFrameStep() = 0;
    // The cursor in picture coordinates, and moving it to a point of the picture.
    virtual Point CursorScene() = 0;
    virtual void WarpCursor(Point scene) = 0;
    // Where a rectangle of the picture lies in the window, as the display shows the picture.
    virtual Rect PictureAreaInWindow(Rect picture) = 0;
};

struct ModeLinks {
    platform::Platform& platform;
    IModeHost& host;
    CKeyManager& keys;
    VirtualScreens& screens;
    // The 800x600 picture a running mode draws and shows in place of the game's front screen.
    CBuffer& screen;
    CAntiFont& font;
    // The modes' pictures: the picture archive and the load buffers, and the messages of a
    // picture missing or bad.
    ResourceState& resources;
    PictureLoader& pictures;
    const std::string& gameDir;
};

}  // namespace qor
