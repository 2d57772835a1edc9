// The sprite effects of "ef" and the screen effects of "efex": their start, their updates on the
// front screen, and their ends.
#include <algorithm>
#include <cmath>

#include "effects/effects_layer.h"
#include "graphics/blit.h"

namespace qor {

namespace {

constexpr int kW = kVsWidth, kH = kVsHeight;
const BlitRect kWholeScreen{0, 0, kW, kH, 0, 0};

bool IsShake(int kind) {
    return kind == 11 || kind == 12 || (kind >= 16 && kind <= 19);
}
// Kinds during which the current message window stays shown.
bool KeepsWindow(int kind) {
    return (kind >= 11 && kind <= 19) || kind == 29;
}

ArgumentSlots ChonArgs(int i, std::string_view name, int x, int y) {
    ArgumentSlots s;
    s.Clear();
    s.SetInt(0, i);
    s.SetString(1, name);
    s.SetInt(2, x);
    s.SetInt(3, y);
    return s;
}

ArgumentSlots ChoffArgs(int i) {
    ArgumentSlots s;
    s.Clear();
    s.SetInt(0, i);
    return s;
}

// src moved by (dx, dy) onto dst, the uncovered part black.
void Shifted(const CBuffer& dst, const CBuffer& src, int dx, int dy) {
    Fill(dst, 0, 0, kW, kH, 0);
    Copy(dst, src,
         BlitRect{std::max(dx, 0), std::max(dy, 0), kW - std::abs(dx), kH - std::abs(dy),
                  std::max(-dx, 0), std::max(-dy, 0)});
}

}  // namespace

void EffectsLayer::Ef(const ArgumentSlots& a) {
    const int i = a.Int(0), kind = a.Int(1);
    const int code = SpriteEffectOperation(kind);
    if (code == 0) return;
    Scene& scene = m_l.scene;
    auto& sprites = scene.Tables().sprites;
    const bool valid = i >= 0 && i < static_cast<int>(sprites.size());
    if (!valid && !(i == -1 && IsShake(kind))) return;
    int x = a.Int(2), y = a.Int(3);
    const int av = a.Int(4);
    if (valid && ((kind >= 1 && kind <= 5) || kind == 7 || kind == 30)) {
        const PictureObject& s = sprites[i];
        const int shift = s.anchor == 1 ? s.width / 2 : s.anchor == 2 ? s.width : 0;
        x += kind == 30 ? shift : -shift;
    }
    if (kind == 6) scene.ChOn(ChonArgs(i, RawString(a, 4), a.Int(6), a.Int(7)));
    if (kind == 8) scene.ChOn(ChonArgs(i, RawString(a, 4), x, y));
    Operation op;
    op.kind = code;
    const int x0 = valid ? sprites[i].x : 0, y0 = valid ? sprites[i].y : 0;
    op.params = {i, x, y, av, a.Int(5), static_cast<int>(Now()), a.Int(6), a.Int(7), x0, y0};
    // The shakes count their updates where the start position would be.
    if (IsShake(kind) || kind == 29) op.params[kEfX0] = 0;
    if (!KeepsWindow(kind)) {
        for (MessageWindow& w : scene.Tables().windows)
            if (w.state == kWindowShown) w.state = kWindowHidden;
        windowsHiddenByEffect = 1;
    }
    StartOperation(op);
}

void EffectsLayer::Efex(const ArgumentSlots& a) {
    const int n = a.Int(0);
    if (n < 1 || n > 3) return;
    Operation op;
    op.kind = kOpEfexFirst + n - 1;
    op.params = {0, a.Int(2), 0, 0, a.Int(1), static_cast<int>(Now()), 0, 0, 0, 0};
    StartOperation(op);
}

// Every normal sprite with a picture onto the front screen, sprite `target` as the frame says (or
// offset by dx, dy), then the particle layer.
void EffectsLayer::DrawSpritesOnFront(int target, const SpriteEffectFrame* frame, int dx, int dy) {
    Scene& scene = m_l.scene;
    auto& sprites = scene.Tables().sprites;
    const CBuffer& front = m_l.screens.front;
    if (sprites.empty() || !sprites[0].Shows()) {
        const uint32_t c = scene.Tables().fillColour;
        Fill(front, 0, 0, kW, kH, c);
    }
    for (int k = 0; k < static_cast<int>(sprites.size()); ++k) {
        PictureObject& s = sprites[k];
        if (!s.Shows() || s.spriteClass != kSpriteNormal) continue;
        if (k == target && frame) {
            for (int d = 0; d < frame->count; ++d)
                scene.DrawObject(s, frame->draws[d].x, frame->draws[d].y, front, s.frame,
                                 s.framesMinus1, frame->draws[d].opacity, false, false);
        } else if (k == target) {
            scene.DrawObject(s, s.x + dx, s.y + dy, front, s.frame, s.framesMinus1, 255, false,
                             false);
        } else {
            scene.DrawObject(s, s.x, s.y, front, s.frame, s.framesMinus1, 255, false, false);
        }
    }
    m_particles.Draw(front, true);
}

// The shaking kinds compose the scene with sprite `target` (all normal sprites for -1) moved by
// the offset of its place among the moved sprites.
void EffectsLayer::ComposeOffset(int target, const std::function<ShakeOffset(int)>& offsetOf) {
    Scene& scene = m_l.scene;
    auto& sprites = scene.Tables().sprites;
    const VirtualScreens& vs = m_l.screens;
    Fill(vs.overlay, 0, 0, kW, kH, 0);
    Fill(vs.scene, 0, 0, kW, kH, 0);
    std::vector<std::pair<int16_t, int16_t>> saved(sprites.size());
    int ordinal = 0;
    for (int k = 0; k < static_cast<int>(sprites.size()); ++k) {
        PictureObject& s = sprites[k];
        saved[k] = {s.x, s.y};
        if (s.spriteClass != kSpriteNormal || !(target == -1 || k == target) || !s.Shows())
            continue;
        const ShakeOffset o = offsetOf(ordinal++);
        s.x = static_cast<int16_t>(s.x + o.dx);
        s.y = static_cast<int16_t>(s.y + o.dy);
    }
    const MessageWindow* w = scene.Tables().Current();
    scene.Compose(w && w->state == kWindowShown);
    for (size_t k = 0; k < sprites.size(); ++k) {
        sprites[k].x = saved[k].first;
        sprites[k].y = saved[k].second;
    }
    Copy(vs.front, vs.scene, kWholeScreen);
    if (w && w->state == kWindowShown) m_host.RedrawWindowText();
}

void EffectsLayer::EndSpriteEffect(bool shaking) {
    Scene& scene = m_l.scene;
    const VirtualScreens& vs = m_l.screens;
    const MessageWindow* w = scene.Tables().Current();
    const bool shown = w && w->state == kWindowShown;
    scene.Compose(shaking && shown);
    Copy(vs.base, vs.scene, kWholeScreen);
    Copy(vs.front, vs.scene, kWholeScreen);
    m_particles.Draw(vs.front, true);
    if (shaking && shown) m_host.RedrawWindowText();
    EndOperation();
}

bool EffectsLayer::StepSpriteEffect(Operation& op) {
    const int kind = SpriteEffectKind(op.kind);
    auto& v = op.params;
    const int i = v[kEfSprite];
    auto& sprites = m_l.scene.Tables().sprites;
    const bool valid = i >= 0 && i < static_cast<int>(sprites.size());
    const uint32_t e = Now() - static_cast<uint32_t>(v[kEfStart]);
    const bool fast = FastForward();

    if (kind >= 1 && kind <= 9) {
        const SpriteEffectFrame f = fast ? SpriteEffectFrame{true} : MovingFrame(kind, op, e);
        if (!f.done && valid) {
            DrawSpritesOnFront(i, &f, 0, 0);
            return true;
        }
        if (valid) {
            const SpriteEffectEnd end = MovingEnd(kind, op);
            if (end.clear) {
                m_l.scene.ChOff(ChoffArgs(i));
            } else {
                // The slides keep the coordinate they did not move along.
                if (kind != 3 && kind != 4) sprites[i].x = static_cast<int16_t>(end.x);
                if (kind != 1 && kind != 2) sprites[i].y = static_cast<int16_t>(end.y);
            }
        }
        EndSpriteEffect(false);
        return true;
    }
    if (IsShake(kind)) return StepShake(op, kind);
    if (kind >= 20 && kind <= 28) return StepScreenWide(op, kind);

    const int step = v[kEfX0]++;
    const uint32_t t = v[kEfT] == 0 ? 1000u : static_cast<uint32_t>(v[kEfT]);
    if (kind == 29) {
        // A blink: sprite i dimmed on every other update, for at most a updates within t ms.
        if (fast || !valid || step >= v[kEfA] || e >= t) {
            EndSpriteEffect(false);
            return true;
        }
        SpriteEffectFrame f;
        f.count = 1;
        f.draws[0] = {sprites[i].x, sprites[i].y, step % 2 == 0 ? 96 : 255};
        DrawSpritesOnFront(i, &f, 0, 0);
        return true;
    }
    // 30: sprite i turns (180/255 of a degree per unit of progress) and shrinks away; cleared.
    const int p = EffectProgress255(e, t);
    if (fast || !valid || p >= 255) {
        if (valid) m_l.scene.ChOff(ChoffArgs(i));
        EndSpriteEffect(false);
        return true;
    }
    if (m_scratch.Empty()) m_scratch.Create(kW, kH, VectorFlag());
    PictureObject& s = sprites[i];
    Fill(m_scratch, 0, 0, kW, kH, 0);
    const int cx = s.x + s.width / 2, cy = s.y + s.FrameHeight() / 2;
    // The sprite is drawn centred on the screen, turned there, and the result moved back.
    m_l.scene.DrawObject(s, kW / 2 - s.width / 2, kH / 2 - s.FrameHeight() / 2, m_scratch, s.frame,
                         s.framesMinus1, 255, false, false);
    const SpriteEffectFrame hidden;  // no draw of sprite i among the others
    DrawSpritesOnFront(i, &hidden, 0, 0);
    if (m_turned.Empty()) m_turned.Create(kW, kH, VectorFlag());
    Fill(m_turned, 0, 0, kW, kH, 0);
    const double angle = (v[kEfA] == 0 ? 1 : -1) * M_PI * p / 255;
    Rotate(m_turned, m_scratch, angle, 1.0 - p / 255.0);
    AlphaBlend(m_l.screens.front, m_turned, BlitRect{cx - kW / 2, cy - kH / 2, kW, kH, 0, 0});
    return true;
}

bool EffectsLayer::StepShake(Operation& op, int kind) {
    auto& v = op.params;
    const int step = v[kEfX0]++;
    const uint32_t e = Now() - static_cast<uint32_t>(v[kEfStart]);
    const uint32_t t = v[kEfT] == 0 ? 1000u : static_cast<uint32_t>(v[kEfT]);
    const bool fading = kind == 18 || kind == 19;
    const ShakeOffset first =
        fading ? FadingShake(v[kEfX], v[kEfY], v[kEfA], step, 0) : ShakeStep(kind, step);
    if (FastForward() || first.done || (fading && e >= t)) {
        EndSpriteEffect(true);
        return true;
    }
    ComposeOffset(v[kEfSprite], [&](int ordinal) {
        // Kind 19 gives each further sprite the next phase of the sign pattern.
        return kind == 19 ? FadingShake(v[kEfX], v[kEfY], v[kEfA], step, ordinal) : first;
    });
    m_particles.Draw(m_l.screens.front, true);
    return true;
}

// Kinds 20 to 28 work on the whole composed picture (the scene screen) for t ms.
bool EffectsLayer::StepScreenWide(Operation& op, int kind) {
    auto& v = op.params;
    const uint32_t e = Now() - static_cast<uint32_t>(v[kEfStart]);
    const uint32_t t = v[kEfT] == 0 ? 1000u : static_cast<uint32_t>(v[kEfT]);
    const int step = v[kEfX0]++;
    if (FastForward() || e >= t) {
        EndSpriteEffect(false);
        return true;
    }
    const int p = EffectProgress255(e, t), left = 255 - p;
    const CBuffer& front = m_l.screens.front;
    const CBuffer& scene = m_l.screens.scene;
    const int sign = step % 2 == 0 ? 1 : -1;
    switch (kind) {
        case 20:
            Tint(front, scene, -left);
            break;  // a white flash fading out
        case 21:
            Tint(front, scene, left);
            break;  // a black flash fading out
        case 22:    // a quake both ways, calming down
        case 23:    // across only
        case 24: {  // up and down only
            const int amp = 16 * left / 255;
            Shifted(front, scene, kind == 24 ? 0 : sign * amp,
                    kind == 23 ? 0 : -sign * amp / 2 * 2);
            break;
        }
        case 25: {  // a negative flash turning back into the picture
            Tint(front, scene, 0);
            for (int y = 0; y < kH; ++y) {
                uint8_t* d = front.Row(y);
                for (int x = 0; x < kW * 4; ++x)
                    if ((x & 3) != 3) d[x] = static_cast<uint8_t>(255 - d[x]);
            }
            OpacityBlend(front, scene, kWholeScreen, p);
            break;
        }
        case 26: {  // a zoom pulse out and back
            const double k = 1 + 0.15 * std::sin(M_PI * p / 255);
            ZoomAbout(front, scene, k, k);
            break;
        }
        case 27:  // a ripple calming down
            WaveHorizontal(scene, front, 64 * left / 255, step & 63);
            break;
        default: {  // 28: a red flash fading out
            Copy(front, scene, kWholeScreen);
            if (m_scratch.Empty()) m_scratch.Create(kW, kH, VectorFlag());
            Fill(m_scratch, 0, 0, kW, kH, 0x0000FF);
            OpacityBlend(front, m_scratch, kWholeScreen, left / 2);
            break;
        }
    }
    m_particles.Draw(front, true);
    return true;
}

// "efex"(1, t, colour): a flash of the colour; (2, t, a): a quake of a pixels; (3, t, a): a zoom
// pulse of a percent. The windows stay as they are.
bool EffectsLayer::StepEfex(Operation& op) {
    auto& v = op.params;
    const uint32_t e = Now() - static_cast<uint32_t>(v[kEfStart]);
    const uint32_t t = v[kEfT] == 0 ? 1000u : static_cast<uint32_t>(v[kEfT]);
    const int step = v[kEfX0]++;
    const VirtualScreens& vs = m_l.screens;
    if (FastForward() || e >= t) {
        Copy(vs.front, vs.scene, kWholeScreen);
        m_particles.Draw(vs.front, true);
        m_host.RedrawWindowText();
        EndOperation();
        return true;
    }
    const int p = EffectProgress255(e, t), left = 255 - p;
    switch (op.kind - kOpEfexFirst) {
        case 0:
            Copy(vs.front, vs.scene, kWholeScreen);
            if (m_scratch.Empty()) m_scratch.Create(kW, kH, VectorFlag());
            Fill(m_scratch, 0, 0, kW, kH, static_cast<uint32_t>(v[kEfX]));
            OpacityBlend(vs.front, m_scratch, kWholeScreen, left);
            break;
        case 1: {
            const int amp = (v[kEfX] <= 0 ? 16 : std::min(v[kEfX], 200)) * left / 255;
            Shifted(vs.front, vs.scene, step % 2 == 0 ? amp : -amp,
                    step % 4 < 2 ? amp / 2 : -amp / 2);
            break;
        }
        default: {
            const double pct = v[kEfX] <= 0 ? 10 : std::min(v[kEfX], 100);
            const double k = 1 + pct / 100 * std::sin(M_PI * p / 255);
            ZoomAbout(vs.front, vs.scene, k, k);
            break;
        }
    }
    m_particles.Draw(vs.front, true);
    m_host.RedrawWindowText();
    return true;
}

}  // namespace qor
