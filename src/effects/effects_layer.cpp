// The effect commands, the scene's hooks for the wave and the particle layer, and the transition
// and fade operations through the scene's queue.
#include "effects/effects_layer.h"

#include <algorithm>

#include "graphics/blit.h"
#include "platform/text_codec.h"

namespace qor {

// An index out of range gives an empty view. The scan stops one byte before the slot's end, so
// text without a terminator cannot run into the next slot. The view points into the slot itself
// and holds only while the slots live unchanged.
std::string_view RawString(const ArgumentSlots& a, int k) {
    if (k < 0 || k >= kArgCount) return {};
    return {a.m_args[k].data(), strnlen(a.m_args[k].data(), kArgSlotBytes - 1)};
}

EffectsLayer::EffectsLayer(const EffectsLinks& links, IEffectsHost& host)
    : m_l(links), m_host(host), m_particles(links.effectsOff, links.screens.VectorFlag()) {
    // IScreenEffectsHost is a private base, so the conversion has to happen here inside the class;
    // make_unique could not do it from an EffectsLayer reference.
    IScreenEffectsHost& transitionsHost = *this;
    m_transitions = std::make_unique<ScreenEffects>(m_l.screens, m_particles, transitionsHost);
}

uint32_t EffectsLayer::Now() {
    return m_l.platform.clock().NowMs();
}

// True when the player skips text or has switched effects off; Raster uses it to drop the wave at
// once instead of showing it wind down.
bool EffectsLayer::FastForward() {
    return IsSkipping(m_l.frame.textAdvanceMode) || m_l.effectsOff != 0;
}

void EffectsLayer::Compose(bool withSystemSprites) {
    m_l.scene.Compose(withSystemSprites);
}

bool EffectsLayer::WindowShown() {
    // No current window counts as not shown.
    const MessageWindow* w = m_l.scene.Tables().Current();
    return w && w->state == kWindowShown;
}

bool EffectsLayer::LoadMask(std::string_view name, std::vector<uint8_t>& plane) {
    return m_host.LoadMask(name, plane);
}

void EffectsLayer::ShowWholeScreen() {
    m_l.screens.current = &m_l.screens.front;
    m_l.screens.PresentRect(0, 0, 0, 0, kVsWidth, kVsHeight);
}

void EffectsLayer::SetScenePending() {
    m_l.flags.scenePending = 1;
}
void EffectsLayer::SetFaded(int faded) {
    m_l.flags.faded = faded;
}

void EffectsLayer::Attach() {
    // CreateWeather gives -1 on success, otherwise the record from 0 to 5 that failed. A failure
    // is only reported: the handlers below are still registered.
    const int failed = m_particles.CreateWeather();
    if (failed >= 0) m_host.ErrorBox(Sjis(ParticlePictureError(failed)));
    Scene& scene = m_l.scene;
    // One handler serves the transition and the fades, as Step receives the whole operation. The
    // handlers capture this layer, so it must outlive their use by the scene.
    auto transition = [this](Operation& op) { return m_transitions->Step(op); };
    scene.SetOperationHandler(kOpTransition, transition);
    // The loop relies on the fade codes being consecutive, from kOpFadeOutBlack to kOpFadeInWhite.
    for (int code = kOpFadeOutBlack; code <= kOpFadeInWhite; ++code)
        scene.SetOperationHandler(code, transition);
    for (int code = kOpSpriteEffectFirst; code <= kOpSpriteEffectLast; ++code)
        scene.SetOperationHandler(code, [this](Operation& op) { return StepSpriteEffect(op); });
    for (int code = kOpEfexFirst; code <= kOpEfexLast; ++code)
        scene.SetOperationHandler(code, [this](Operation& op) { return StepEfex(op); });
}

void EffectsLayer::RegisterCommands(CommandRegistry& r) {
    r.Register(cmd::ud, [this](const ArgumentSlots& a) { Ud(a); });
    r.Register(cmd::bout, [this](const ArgumentSlots& a) { Fade(kOpFadeOutBlack, a); });
    r.Register(cmd::bin, [this](const ArgumentSlots& a) { Fade(kOpFadeInBlack, a); });
    r.Register(cmd::wout, [this](const ArgumentSlots& a) { Fade(kOpFadeOutWhite, a); });
    r.Register(cmd::win, [this](const ArgumentSlots& a) { Fade(kOpFadeInWhite, a); });
    r.Register(cmd::mono, [this](const ArgumentSlots& a) { Mono(a); });
    r.Register(cmd::raster, [this](const ArgumentSlots& a) { Raster(a); });
    r.Register(cmd::ef, [this](const ArgumentSlots& a) { Ef(a); });
    r.Register(cmd::efex, [this](const ArgumentSlots& a) { Efex(a); });
    r.Register(cmd::fall, [this](const ArgumentSlots& a) { Fall(a); });
    r.Register(cmd::filter, [this](const ArgumentSlots& a) { Filter(a); });
}

void EffectsLayer::ResetForTitle() {
    m_particles.Reset();
    m_wave.Stop();
}

void EffectsLayer::Save(SavedScreenEffects& saved) const {
    saved.waveState = m_wave.state;
    // Restore hands this number back to the wave's Command, so the two must agree on 1 and 2.
    saved.waveForm = m_wave.state == kWaveOff ? 0
                     : m_wave.vertical        ? 2
                                              : 1;  // as "raster" names it
    const ParticleLayer::Saved p = m_particles.Save();
    saved.weatherState = p.weatherState;
    saved.weatherKind = p.weatherKind;
    saved.filterState = p.filterState;
    saved.filterPicture = p.filterName;
    saved.filterStepX = p.stepX;
    saved.filterStepY = p.stepY;
}

void EffectsLayer::Restore(const SavedScreenEffects& saved) {
    m_wave.Stop();
    // A wave saved while stopping matches neither state and stays stopped by the call above. A
    // form other than 2 restarts as 1.
    if (saved.waveState == kWaveStarting || saved.waveState == kWaveRunning)
        m_wave.Command(saved.waveForm == 2 ? 2 : 1);
    m_particles.Restore(
        {saved.weatherState, saved.weatherKind, saved.filterState, saved.filterPicture,
         saved.filterStepX, saved.filterStepY},
        [this](std::string_view name, CBuffer& out) { return m_host.LoadFilter(name, out); });
}

void EffectsLayer::DrawWave(const CBuffer& overlay, const CBuffer& scene, bool advance) {
    m_wave.Draw(overlay, scene, advance);
}

void EffectsLayer::DrawParticles(const CBuffer& target, bool advance) {
    m_particles.Draw(target, advance);
}

// Entry 0 is overwritten, not pushed. EndOperation is the counterpart: it pops the entry, ends the
// wait and allows saving and loading again.
void EffectsLayer::StartOperation(const Operation& op) {
    // The effect replaces whatever ran; the interpreter waits for it with saving and loading off.
    m_l.ops.Entry(0) = op;
    m_l.frame.waitState = kWaitEffect;
    m_host.EnableSaveLoad(false);
}

void EffectsLayer::EndOperation() {
    // Only the wait set by StartOperation is cleared; if waitState has changed to something else
    // meanwhile, that wait goes on.
    if (m_l.frame.waitState == kWaitEffect) m_l.frame.waitState = kWaitNone;
    m_l.ops.Pop();
    m_host.EnableSaveLoad(true);
}

void EffectsLayer::Ud(const ArgumentSlots& a) {
    const int kind = a.Int(0);
    // Slot 1 has two readings: kind 2 takes it as a name and passes 0 for the number, while other
    // kinds take it as a number and pass an empty name. Slot 2 is a number in both cases.
    m_transitions->Ud(kind, kind == 2 ? 0 : a.Int(1),
                      kind == 2 ? RawString(a, 1) : std::string_view{}, a.Int(2));
}

void EffectsLayer::Fade(int code, const ArgumentSlots& a) {
    m_transitions->Fade(code, a.Int(0));
}

void EffectsLayer::Mono(const ArgumentSlots& a) {
    m_l.monoMode = a.Int(0);
}

void EffectsLayer::Filter(const ArgumentSlots& a) {
    m_particles.Filter(
        a.Int(0), RawString(a, 1), a.Int(2), a.Int(3),
        [this](std::string_view name, CBuffer& out) { return m_host.LoadFilter(name, out); });
}

void EffectsLayer::Raster(const ArgumentSlots& a) {
    const int n = a.Int(0);
    m_wave.Command(n);
    // Only "raster" with 0 waits, and only while the wave is still active after the command. Other
    // values return at once and leave the wave to the scene's redraws.
    if (n != 0 || !m_wave.Active()) return;
    const PictureObject* bg =
        m_l.scene.Tables().sprites.empty() ? nullptr : &m_l.scene.Tables().sprites[0];
    // When skipping, with effects off or without a visible first sprite, the wave is cut off
    // instead of winding down.
    if (FastForward() || !bg || !bg->Shows()) {
        m_wave.Stop();
        return;
    }
    // The wave winds down over the scene's redraws; wait for it, showing each step.
    uint32_t last = Now();
    // At 33 ms or more a step, 150 steps bound the wait at roughly five seconds; a wave still
    // active after that is stopped below.
    for (int step = 0; step < 150 && m_wave.Active(); ++step) {
        // The unsigned difference stays right when the millisecond counter wraps: from 0xFFFFFFF0
        // to 0x11 it gives 33.
        while (Now() - last < 33) {
            // Pump must run inside the wait so that messages are still handled. When the program
            // closes, the command returns without stopping the wave.
            if (!m_host.Pump()) return;
        }
        last = Now();
        // The whole picture is presented only when the scene reports a redraw, but PresentFrame
        // runs on each step.
        if (m_l.scene.IdleRedraw()) m_l.screens.PresentRect(0, 0, 0, 0, kVsWidth, kVsHeight);
        m_l.screens.PresentFrame();
    }
    if (m_wave.Active()) m_wave.Stop();
}

}  // namespace qor
