// The transitions of "ud" and the fades "bout", "bin", "wout", "win": how each starts, what every
// update draws from the four screens, and how each ends.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "effects/particle_layer.h"
#include "effects/raster_wave.h"
#include "effects/transition_timing.h"
#include "graphics/buffer.h"
#include "script/operation_queue.h"

namespace qor {

class VirtualScreens;

// Operation codes of the queue that this file runs.
inline constexpr int kOpTransition = 5, kOpFadeOutBlack = 71, kOpFadeInBlack = 72,
                     kOpFadeOutWhite = 73, kOpFadeInWhite = 74;
inline bool IsScreenEffectOperation(int code) {
    return code == kOpTransition || (code >= kOpFadeOutBlack && code <= kOpFadeInWhite);
}

// What the transitions need from the scene and the interpreter: the effects layer implements it;
// tests over their own screens.
class IScreenEffectsHost {
  public:
    virtual ~IScreenEffectsHost() = default;
    virtual uint32_t Now() = 0;
    // The player skips (skip modes 4 and 8) or effects are off: every effect ends at once.
    virtual bool FastForward() = 0;
    virtual void Compose(bool withSystemSprites) = 0;
    virtual bool WindowShown() = 0;
    // Loads name (with ".msk") as an 800x600 transition mask into the plane; false (with the
    // loader's own message) keeps the previous mask.
    virtual bool LoadMask(std::string_view name, std::vector<uint8_t>& plane) = 0;
    // Queues the operation; the interpreter waits for it (wait state 1), saving and loading are
    // off.
    virtual void StartOperation(const Operation& op) = 0;
    // The running operation is done: waiting cleared, operation removed, saving and loading on.
    virtual void EndOperation() = 0;
    // An immediate "ud" shows the whole front screen.
    virtual void ShowWholeScreen() = 0;
    virtual void SetScenePending() = 0;
    virtual void SetFaded(int faded) = 0;
};

class ScreenEffects {
  public:
    ScreenEffects(VirtualScreens& screens, ParticleLayer& particles, IScreenEffectsHost& host);

    // "ud"(kind, p1, p2); maskName is p1 for the mask transition (kind 2).
    void Ud(int kind, int p1, std::string_view maskName, int p2);
    // "bout", "bin", "wout", "win" by their operation code, t in ms (0 = 1000).
    void Fade(int code, int t);
    // The queue's handler for the codes above: advances the running effect by the time since it
    // started and draws it. True when it drew (the whole screen is to be presented).
    bool Step(const Operation& op);

    // Strip counters: blinds from 0, wipes from -12, back to those when a transition ends.
    int blindStep = 0;
    int wipeStep = kWipeFirstStep;
    int crossFade = 0;          // the cross-fade's last progress, 0..256
    std::vector<uint8_t> mask;  // the 800x600 transition mask

  private:
    void CommonEnd(bool advanceParticles);
    void KeepLastPicture();
    void Finish();
    void DrawOwnKind(int kind, int p);
    void DrawTwoPhase(int kind, int q);
    const CBuffer& Scratch();

    VirtualScreens& m_screens;
    ParticleLayer& m_particles;
    IScreenEffectsHost& m_host;
    CBuffer m_scratch;
};

// Per-pixel steps shared by the transitions (all screens 800x600, 32-bit).
// front = new + ((old - new) x w) >> 7 with w from the mask value at progress q.
void MaskBlend(const CBuffer& front, const CBuffer& oldPic, const CBuffer& newPic,
               const uint8_t* mask, int q);
// dst = src with every channel lowered (amount > 0) or raised (amount < 0) by |amount|, clamped.
void Tint(const CBuffer& dst, const CBuffer& src, int amount);
// Scales src about the screen centre by kx, ky (1 = unchanged): above 1 a centred part of src
// fills dst, below 1 the whole of src lands in a centred rectangle of dst.
void ZoomAbout(const CBuffer& dst, const CBuffer& src, double kx, double ky);
// src turned by `angle` (radians) and scaled by `scale` about the centre, drawn over dst where it
// lands; the rest of dst stays.
void Rotate(const CBuffer& dst, const CBuffer& src, double angle, double scale);
// Copies the given columns (vertical = false) or rows of src to dst.
void CopyLines(const CBuffer& dst, const CBuffer& src, const std::vector<int>& lines, bool rows);

}  // namespace qor
