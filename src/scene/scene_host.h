// What the scene needs from the layers around it: the picture loader, the player's settings and
// input, the message text over the windows, the lip-sync timing of the current voice and the screen
// effects drawn during composition. The engine implements each over the real subsystems; tests
// over their own fakes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/geometry.h"
#include "graphics/picture.h"
#include "sound/lip_sync.h"

namespace qor {

class CBuffer;

// Load modes of the picture loader: 0 backgrounds and decorations, 1 sprites, 3 buttons, 6 masks.
inline constexpr int kLoadPlain = 0, kLoadSprite = 1, kLoadButton = 3, kLoadMask = 6;

// Drawing of text that belongs to the scene: button labels, and the message text brought back
// over the front screen after the scene was recomposed. The text layer implements it.
class ISceneText {
  public:
    virtual ~ISceneText() = default;
    // A button label at (x, y): its shadow at the label shadow offset, then the label, in the
    // colours of the player's text settings.
    virtual void DrawButtonLabel(const CBuffer& target, int x, int y, std::string_view sjis) = 0;
    // Font height in pixels (the backlog's line count divides by it).
    virtual int FontHeight() = 0;
    // The current window drawn again with the text shown so far, on the front screen.
    virtual void RedrawWindowText() = 0;
    // The player screen of wait state 0x80000000 (the backlog) drawn again.
    virtual void RedrawPlayerScreen() = 0;
    // A name label is shown (the name plate is drawn above the window).
    virtual bool NameShown() = 0;
    // "cls" cleared window `index`: its page is gone, and no redraw brings it back.
    virtual void WindowCleared(int index) = 0;
};

// The wave filter and the particle layer (weather and scroll filter), drawn at fixed points of
// the composition. Implemented by the transitions and weather layers.
class ISceneEffects {
  public:
    virtual ~ISceneEffects() = default;
    virtual bool WaveRunning() = 0;
    // The wave's horizontal or vertical form writes `overlay` into `scene`.
    virtual void DrawWave(const CBuffer& overlay, const CBuffer& scene, bool advance) = 0;
    // Weather or scroll filter on.
    virtual bool ParticlesOn() = 0;
    virtual void DrawParticles(const CBuffer& target, bool advance) = 0;
};

class ISceneHost {
  public:
    virtual ~ISceneHost() = default;

    // Loads a picture into `pic` (a load mode above; mono conversion; 8-bit pictures expanded to
    // 24-bit). False with the loader's message shown and the picture as it was.
    virtual bool LoadPicture(Picture& pic, std::string_view sjisName, int loadMode, bool applyMono,
                             bool expand8) = 0;
    // Reads a picture file (".abm", then ".bmp", no packed form) for "bmp" into `pic` as 32-bit
    // pixels; false with the loader's message shown.
    virtual bool LoadPlainPicture(Picture& pic, std::string_view sjisName) = 0;
    // The folder "bmp" writes into (native path, ending in a separator); empty when it could not
    // be made (the message was shown).
    virtual std::string SaveFolder() = 0;

    // The player's settings: the window opacity in percent; screen effects off.
    virtual int WindowOpacity() = 0;
    virtual bool EffectsOff() = 0;

    // One pass of the frame loop's message handling and pacing; false once the program closes.
    virtual bool Pump() = 0;
    virtual bool AdvanceInput() = 0;     // the player's advance input is down
    virtual bool LeavingScenario() = 0;  // the scenario is being left (title, load)
    virtual void EnableSaveLoad(bool enabled) = 0;
    // The CG list: the picture was seen; the global data are saved.
    virtual void MarkCgSeen(std::string_view sjisName) = 0;
    // The cursor in picture coordinates, and whether the decide button is held.
    virtual Point MousePosition() = 0;
    virtual bool MouseHeld() = 0;
    // "wbl"(0): the backlog opens as a wheel turned back opens it.
    virtual void OpenBacklog() = 0;
    // "btnenable": skipping stops and the skip-to-choice menu item loses its check mark.
    virtual void StopSkipping() = 0;
    // The engine's seeded generator: 0..32767.
    virtual int Random() = 0;
};

}  // namespace qor
