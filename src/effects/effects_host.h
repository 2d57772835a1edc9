// What the effects layer needs from the layers around it: the mask and filter pictures, the error
// box, the message text drawn again over a shaking scene, the player's effects-off setting and the
// frame loop's pump. The engine implements it; tests over their own fakes.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace qor {

class CBuffer;

class IEffectsHost {
  public:
    virtual ~IEffectsHost() = default;

    // Loads name (".msk" included) as an 800x600 mask; false keeps the previous one.
    virtual bool LoadMask(std::string_view name, std::vector<uint8_t>& plane) = 0;
    // Loads the scroll filter's picture "NAME.abm"; false when it cannot be used.
    virtual bool LoadFilter(std::string_view name, CBuffer& out) = 0;
    // The error box of start-up failures (Shift-JIS text).
    virtual void ErrorBox(std::string_view sjisText) = 0;
    // The message window and its text drawn again over the front screen (shaking kinds).
    virtual void RedrawWindowText() = 0;
    virtual void EnableSaveLoad(bool enabled) = 0;
    // One pass of the frame loop's message handling and pacing; false once the program closes.
    virtual bool Pump() = 0;
};

}  // namespace qor
