// Per-frame rendering of the scene: the update with its operation queue, composition, drawing of
// each picture kind, animation stepping, message windows, buttons and the wait icons.
#include <algorithm>
#include <cstdio>

#include "graphics/blit.h"
#include "platform/error_box.h"
#include "platform/text_codec.h"
#include "scene/scene.h"

namespace qor {

namespace {

constexpr uint32_t kBlack = 0, kWhite = 0xFFFFFF;

// A view of rows [y0, y0 + h) of 32-bit pixels `w` wide.
CBuffer RowsView(const std::vector<uint8_t>& pixels, int w, int y0, int h) {
    // The view owns nothing: it points into `pixels`, which must stay alive and unresized while
    // the view is used. No size is checked here, so callers compare the vector's size with the
    // rows they need first. With w = 640 and y0 = 480 the view starts at byte 480 * 640 * 4 =
    // 1228800.
    auto* p = const_cast<uint8_t*>(pixels.data()) + static_cast<size_t>(y0) * w * 4;
    return CBuffer::View(p, w, h, w * 4, nullptr);
}

// The part of `target` inside the rectangle, as an image of its own: drawing into it clips there.
CBuffer Window(const CBuffer& target, int x, int y, int w, int h) {
    // The returned image has its own origin at (x0, y0), so callers drawing into it subtract
    // max(x, 0) and max(y, 0) from their screen coordinates. With x = -10 and w = 50 the columns
    // are 0 to 39, giving a width of 40. A rectangle wholly off the target gives an empty buffer,
    // which callers test before drawing.
    const int x0 = std::max(x, 0), y0 = std::max(y, 0);
    const int x1 = std::min(x + w, target.Width()), y1 = std::min(y + h, target.Height());
    if (x1 <= x0 || y1 <= y0) return {};
    return CBuffer::View(target.Bits() + static_cast<size_t>(y0) * target.Pitch() + x0 * 4, x1 - x0,
                         y1 - y0, target.Pitch(), target.VectorFlag());
}

// The height comes in separately because o.height is one frame for the stacked kinds but the whole
// sheet of frames for the colour and indexed kinds.
bool CoversScreen(const PictureObject& o, int x, int y, int h) {
    return x <= 0 && y <= 0 && x + o.width >= kVsWidth && y + h >= kVsHeight;
}

void CopyWhole(const CBuffer& src, const CBuffer& dst) {
    // CopyRect takes the last column and row inclusively, hence the - 1 on both.
    CopyRect(src, dst, 0, 0, kVsWidth - 1, kVsHeight - 1, 0, 0);
}

}  // namespace

// ---- Update ----

void Scene::Update() {
    VirtualScreens& vs = m_l.screens;
    CUBitBlt blt(vs);
    bool drew = false;
    Operation none;
    Operation& op = m_l.ops.Entry(0);
    // The kind is kept as a copy because a handler may change or pop the queue entry that `op`
    // refers to; the tests after the handler must still see what this frame started with.
    const int kind = op.kind;
    const bool quiet = kind == 0 || kind == kStatementPageTurn ||
                       kind == kStatementPageTurnPlayer ||
                       (kind >= kOpFadeFirst && kind <= kOpFadeLast) || kind == kStatementText;
    // The idle redraw runs before the handler, so a fade or page turn of this frame works on
    // screens whose animations have already moved on. Other operation kinds suppress it, as does
    // the faded flag.
    if (quiet && !m_l.flags.faded) drew |= IdleRedraw();
    // Kinds outside the table, and kinds with an empty handler, fall through without effect.
    if (kind > 0 && kind < static_cast<int>(m_handlers.size()) && m_handlers[kind]) {
        InvalidateComposition();  // effects draw into the scene's screens
        drew |= m_handlers[kind](op);
    }
    if (drew) blt.Add(0, 0, 0, 0, kVsWidth, kVsHeight);

    MessageWindow* w = m_t.Current();
    // Read after the handler has run, so a wait state that the handler sets or ends counts in this
    // same frame.
    const uint32_t wait = m_l.frame.waitState;
    if (w && w->state == kWindowShown && (wait == kWaitLineClick || wait == kWaitPageClick)) {
        if (Skipping()) {
            // A page wait the skip came upon ends with a page turn at the next interpreter step.
            if (wait == kWaitPageClick && kind != kStatementPageTurn &&
                kind != kStatementPageTurnPlayer) {
                // This writes through the reference into queue entry 0, and statementKind is set
                // to match. The guard on `kind` keeps a page turn that is already under way from
                // being started over.
                op = Operation{kStatementPageTurn, {}};
                m_l.frame.statementKind = kStatementPageTurn;
            }
        } else if (wait == kWaitPageClick) {
            // Each wait shows the icon the text put at its pen: the page icon at a page wait.
            AnimateIcon(*w, w->pageIcon, true, blt);
        } else {
            AnimateIcon(*w, w->clickIcon, false, blt);
        }
    }
}

// The icon counts down from its last frame, one frame per kIconFrameMs: with 4 frames, steps 0, 1,
// 2, 3 show frames 3, 2, 1, 0, and step 4 restarts the clock. A clock left over from an earlier
// wait gives a large step and so restarts as well. Both icons share m_iconClock.
void Scene::AnimateIcon(MessageWindow& w, PictureObject& icon, bool pageIcon, CDrawRect& rect) {
    const int frames = icon.IconFrames();
    if (frames <= 0) return;
    VirtualScreens& vs = m_l.screens;
    const uint32_t now = Now();
    uint32_t step = (now - m_iconClock) / kIconFrameMs;
    if (step > static_cast<uint32_t>(frames - 1)) {
        m_iconClock = now;
        step = 0;
    }
    const int frame = frames - 1 - static_cast<int>(step);
    const int x = w.x + icon.x, y = w.y + icon.y, iw = icon.width, ih = icon.width;
    const int fx = w.x + w.frameX, fy = w.y + w.frameY;
    // A page icon may be placed outside the frame picture, where only the base screen has to be
    // put back. A click icon gets the frame again wherever it stands.
    const bool inside = x >= fx && y >= fy && x + iw <= fx + w.frameObj.width &&
                        y + ih <= fy + w.frameObj.FrameHeight();
    // The icon is drawn straight onto the front screen, so the previous step must be wiped first;
    // otherwise translucent edges would build up from step to step.
    RestoreUnderWindow(w, {x, y, iw, ih}, vs.front, !pageIcon || inside);
    icon.frame = static_cast<uint8_t>(frame);
    DrawObject(icon, x, y, vs.front, frame, frames - 1, 255, false, false);
    rect.Add(x, y, x, y, iw, ih);
}

// ---- Compose ----

bool Scene::IsLastNormalSprite(const PictureObject& obj) const {
    // Searching from the back finds the last shown normal sprite, and the comparison is by
    // address, so `obj` must be the table's own entry. Drawing that sprite is the signal that the
    // overlay is finished, which makes the transfer to the scene happen once per pass.
    for (size_t k = m_t.sprites.size(); k-- > 0;) {
        const PictureObject& s = m_t.sprites[k];
        if (s.Shows() && s.spriteClass == kSpriteNormal) return &s == &obj;
    }
    return false;
}

void Scene::DrawParticles(const CBuffer& target, bool advance) {
    m_effects.DrawParticles(target, advance);
}

// Normal sprites are gathered on the overlay screen and this step carries the result to the scene
// screen. While the wave runs it does the transfer itself and the particles are left out. Because
// the overlay stays untouched by both effects, the step can be repeated with the effects moved on.
void Scene::OverlayToScene(bool advance) {
    const VirtualScreens& vs = m_l.screens;
    if (m_effects.WaveRunning()) {
        m_effects.DrawWave(vs.overlay, vs.scene, advance);
        return;
    }
    CopyWhole(vs.overlay, vs.scene);
    DrawParticles(vs.scene, advance);
}

void Scene::DrawSprite(PictureObject& s, bool advance) {
    // Passing the scene screen itself with compose set sends a normal sprite to the overlay, while
    // a system sprite lands directly on the scene.
    DrawObject(s, s.x, s.y, m_l.screens.scene, s.frame, s.framesMinus1, 255, true, advance);
}

bool Scene::DrawButtonsAndGauges(const CBuffer& target, bool again) {
    bool drew = false;
    for (Button& b : m_t.buttons) {
        if (!b.Shows() || b.frame == kButtonHidden) continue;
        // Composing puts a button back to its normal look, dropping a hover or held frame. Hidden
        // buttons are skipped above and keep their state.
        b.frame = kButtonNormal;
        DrawObjectStep(b, b.x, b.y, target, 0, b.framesMinus1, 255, false, false, again);
        if (!b.label.empty())
            m_text.DrawButtonLabel(target, b.x + b.labelX, b.y + b.labelY, b.label);
        drew = true;
    }
    // A shown gauge stays on the scene when it is composed again.
    for (const Gauge& g : m_t.gauges) {
        // The bar is painted from 0 to its full value, since the scene below it is fresh. Gauges
        // do not count in the returned flag, which reports buttons only.
        if (g.shown && g.direction == 0) PaintGauge(g, 0, g.value, target);
    }
    return drew;
}

void Scene::DrawSystemSprites(bool advance) {
    for (PictureObject& s : m_t.sprites) {
        if (s.Shows() && s.spriteClass >= 1 && s.spriteClass <= 127) DrawSprite(s, advance);
    }
}

// The order matters: the background, then the normal sprites on the overlay, the transfer to the
// scene with the last of them, then buttons, gauges and system sprites on top. Anything drawn on
// the scene before the transfer would be overwritten by it.
void Scene::Compose(bool withSystemSprites) {
    const VirtualScreens& vs = m_l.screens;
    InvalidateComposition();
    bool seenSystem = false;
    // Entry 0 is the background and is left out of the check. A normal sprite placed after a
    // system sprite would still be drawn beneath it, contrary to its number; the message reports
    // this and composition goes on.
    for (size_t k = 1; k < m_t.sprites.size(); ++k) {
        const int c = m_t.sprites[k].spriteClass;
        if (c != kSpriteNormal) {
            seenSystem = true;
        } else if (seenSystem) {
            char text[256];
            std::snprintf(text, sizeof text,
                          Sjis("スプライトナンバー %d より後のスプライトで通常スプライトを使用して"
                               "います。\nシステムスプライトを指定してください。")
                              .c_str(),
                          static_cast<int>(k));
            ShowErrorBox(m_l.platform, text);
        }
    }
    bool drew = false;
    if (!m_t.sprites.empty() && m_t.sprites[0].Shows()) {
        DrawSprite(m_t.sprites[0], true);
        drew = true;
    } else {
        qor::Fill(vs.scene, 0, 0, kVsWidth, kVsHeight, m_t.fillColour);
        // The overlay needs the fill too: the normal sprites that follow are drawn there and then
        // copied over the whole scene, so an old overlay would show around them.
        qor::Fill(vs.overlay, 0, 0, kVsWidth, kVsHeight, m_t.fillColour);
    }
    for (size_t k = 1; k < m_t.sprites.size(); ++k) {
        PictureObject& s = m_t.sprites[k];
        if (s.Shows() && s.spriteClass == kSpriteNormal) {
            DrawSprite(s, true);
            drew = true;
        }
    }
    drew |= DrawButtonsAndGauges(vs.scene);
    // When normal sprites are shown, the transfer has already handled the particles; drawing them
    // here as well would step them twice in one frame.
    if (!drew) DrawParticles(vs.scene, true);
    if (withSystemSprites) DrawSystemSprites(true);
}

void Scene::RedrawBackgroundAndSprites() {
    const VirtualScreens& vs = m_l.screens;
    bool drew = false;
    for (PictureObject& s : m_t.sprites) {
        if (!s.Shows()) continue;
        // The false holds back only the wave and the particles. Stacked and cell pictures take
        // their next step at a plain draw whatever this argument says.
        DrawSprite(s, false);
        drew = true;
    }
    if (!drew) qor::Fill(vs.scene, 0, 0, kVsWidth, kVsHeight, m_t.fillColour);
}

// ---- IdleRedraw ----

bool Scene::IdleRedraw() {
    if (m_t.sprites.empty()) return false;
    const VirtualScreens& vs = m_l.screens;
    bool animated = false;
    // Only sprites decide whether animation alone calls for a redraw; an animated button is
    // redrawn along with them but does not start one.
    for (const PictureObject& s : m_t.sprites) animated |= s.Shows() && s.IsAnimation();
    const bool wave = m_effects.WaveRunning();
    const bool particles = m_effects.ParticlesOn();
    if (!animated && !wave && !particles) return false;
    if (m_l.flags.scenePending) return false;

    MessageWindow* w = m_t.Current();
    const bool windowShown = w && w->state == kWindowShown;
    if (animated) {
        // The signature is taken before drawing and compared with the one stored at the previous
        // redraw. A partial redraw needs three things: that redraw was repeatable, the tables hash
        // the same, and no command ran in between. The first animated frame after a change is thus
        // drawn whole, and the following ones can be partial.
        const uint64_t signature = StillSignature(windowShown);
        if (m_still.valid && m_still.signature == signature && m_still.commands == CommandsRun()) {
            RedrawPart(AnimatedArea(windowShown), windowShown);
        } else {
            RedrawWhole(windowShown);
            CopyWhole(vs.scene, vs.front);
        }
        m_still = {Repeatable(), signature, CommandsRun()};
    } else {
        InvalidateComposition();
        // No sprite animates here, so the overlay still holds the right picture and just the
        // transfer has to be repeated with the wave or particles one step further.
        OverlayToScene(true);
        // The buttons and gauges belong on the scene screen as well; then the system sprites.
        DrawButtonsAndGauges(vs.scene);
        if (windowShown) DrawSystemSprites(true);
        CopyWhole(vs.scene, vs.front);
    }

    // The front screen has just been overwritten from the scene, which holds neither window nor
    // text, so they go back on top now. Giving DrawWindow the front screen twice tells it that
    // nothing needs restoring.
    const uint32_t wait = m_l.frame.waitState;
    if (wait == kWaitBacklog) {
        m_text.RedrawPlayerScreen();
    } else if (windowShown) {
        DrawWindow(*w, vs.front, vs.front);
        m_text.RedrawWindowText();
    }
    return true;
}

// Every sprite drawn again: the background layer and the normal sprites (the last of them brings
// the overlay screen to the scene screen), the buttons and gauges, then the system sprites.
void Scene::RedrawWhole(bool windowShown) {
    const VirtualScreens& vs = m_l.screens;
    bool drew = false;
    for (PictureObject& s : m_t.sprites) {
        if (s.Shows() && s.spriteClass == kSpriteNormal) {
            DrawSprite(s, true);
            drew = true;
        }
    }
    // Without a normal sprite nothing triggers the transfer from the overlay, so the scene is
    // filled directly and the particles are drawn here instead.
    if (!drew) {
        qor::Fill(vs.scene, 0, 0, kVsWidth, kVsHeight, m_t.fillColour);
        DrawParticles(vs.scene, true);
    }
    DrawButtonsAndGauges(vs.scene);
    if (windowShown) DrawSystemSprites(true);
}

// The same drawing kept to one rectangle: outside it the screens already hold what the whole
// redraw would give, as the previous redraw of the same tables left them there. The rectangle is
// drawn in bands of rows, each through every layer down to the front screen while it is still in
// the cache; the first band steps the animations, the others draw the same steps again.
void Scene::RedrawPart(const Rect& part, bool windowShown) {
    const VirtualScreens& vs = m_l.screens;
    // Whole rows are copied, not just the part's columns, because the front screen still carries
    // the window and text of the previous redraw. They must be gone before a translucent frame is
    // blended on again, or it would darken from frame to frame.
    auto toFront = [&vs](int y0, int y1) {
        if (y1 > y0) CopyRect(vs.scene, vs.front, 0, y0, kVsWidth - 1, y1 - 1, 0, y0);
    };
    if (part.Empty()) {
        // Drawing the buttons would have reset their frames; with nothing to draw, the reset is
        // done here so that both paths leave the same state.
        for (Button& b : m_t.buttons)
            if (b.Shows() && b.frame != kButtonHidden) b.frame = kButtonNormal;
        toFront(0, kVsHeight);
        return;
    }
    constexpr int kBandRows = 16;
    toFront(0, part.y);
    // A part at y = 100 with 40 rows gives bands of 16, 16 and 8 rows, starting at 100, 116 and
    // 132.
    for (int y = part.y; y < part.Bottom(); y += kBandRows) {
        const Rect band{part.x, y, part.width, std::min(kBandRows, part.Bottom() - y)};
        // The first band steps objects that lie entirely below it too, since stepping does not
        // depend on clipping. Later bands can therefore rely on every drawn animation having moved
        // exactly once.
        const bool again = y != part.y;
        const CBuffer overlay = CBuffer::Scissored(vs.overlay, band);
        for (PictureObject& s : m_t.sprites) {
            if (s.Shows() && s.spriteClass == kSpriteNormal)
                DrawObjectStep(s, s.x, s.y, overlay, s.frame, s.framesMinus1, 255, false, true,
                               again);
        }
        // The scissored overlay is a separate buffer object, so DrawObjectStep does not recognise
        // it as the scene screen and makes no transfer itself. It has to happen here, before the
        // buttons and system sprites are drawn on the scene.
        CopyRect(vs.overlay, vs.scene, band.x, y, band.Right() - 1, band.Bottom() - 1, band.x, y);
        const CBuffer scene = CBuffer::Scissored(vs.scene, band);
        DrawButtonsAndGauges(scene, again);
        if (windowShown) {
            for (PictureObject& s : m_t.sprites) {
                if (s.Shows() && s.spriteClass >= 1 && s.spriteClass <= 127)
                    DrawObjectStep(s, s.x, s.y, scene, s.frame, s.framesMinus1, 255, true, true,
                                   again);
            }
        }
        toFront(y, band.Bottom());
    }
    toFront(part.Bottom(), kVsHeight);
}

// A redraw can be repeated in part when drawing it again gives the same bytes wherever nothing
// moves: the background layer replaces what lay under it (a full-colour picture: copied, or drawn
// on a cleared screen), no wave or particles run, and no button label (drawn by the text layer,
// which knows no scissor) is on the scene.
bool Scene::Repeatable() const {
    if (m_t.sprites.empty()) return false;
    if (m_effects.WaveRunning() || m_effects.ParticlesOn()) return false;
    const PictureObject& bg = m_t.sprites.front();
    const int fh = bg.height / (bg.framesMinus1 + 1);
    // These are the cases in which the background would leave old pixels standing: hidden, without
    // rows, or with too little pixel data, where DrawObjectStep draws nothing. Translucent sprites
    // would then be blended over their own previous result.
    if (!bg.Shows() || bg.spriteClass != kSpriteNormal || bg.kind != kKindColour || fh <= 0 ||
        static_cast<size_t>(bg.width) * bg.height * 4 > bg.pixels.size())
        return false;
    for (const Button& b : m_t.buttons) {
        if (b.Shows() && b.frame != kButtonHidden && !b.label.empty()) return false;
    }
    return true;
}

namespace {

// FNV-1a over the fields that decide what a redraw draws.
struct SceneHash {
    uint64_t h = 1469598103934665603ull;
    void Bytes(const void* p, size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    }
    template <class T>
    void Add(T v) {
        // The raw bytes are hashed, so this form suits plain values without padding; strings have
        // their own overload.
        Bytes(&v, sizeof v);
    }
    void Add(const std::string& s) {
        // The length goes in first, so that the neighbouring strings "ab", "c" and "a", "bc" do
        // not feed the same bytes.
        Add(s.size());
        Bytes(s.data(), s.size());
    }
    // The picture and where it stands; not the animation steps, which move at every draw.
    void Object(const PictureObject& o, bool withFrame = true) {
        Add(o.Shows());
        Add(o.name);
        Add(o.kind);
        Add(o.width);
        Add(o.height);
        // Pixels are identified by address and size, which spares hashing whole pictures at every
        // frame. A change made in place does not alter the signature; the palette below is small
        // and is hashed by content.
        Add(reinterpret_cast<uintptr_t>(o.pixels.data()));
        Add(o.pixels.size());
        Add(o.cells.size());
        Add(o.x);
        Add(o.y);
        if (withFrame) Add(o.frame);
        Add(o.framesMinus1);
        Add(o.blendMode);
        Add(o.spriteClass);
        Add(o.red);
        Add(o.green);
        Add(o.blue);
        Add(o.mix);
        if (o.IsIndexed()) Bytes(o.palette.data(), o.palette.size());
    }
};

}  // namespace

uint64_t Scene::StillSignature(bool windowShown) const {
    SceneHash h;
    h.Add(m_l.screens.overlay.VectorPath());
    h.Add(m_t.fillColour);
    // The window state decides whether system sprites are drawn, and the opacity sets how strongly
    // those of class kSpriteSystemOpacity appear, so either one changes the picture without
    // touching the tables.
    h.Add(windowShown);
    h.Add(WindowOpacity());
    for (const PictureObject& s : m_t.sprites) h.Object(s);
    for (const Button& b : m_t.buttons) {
        // A shown button is drawn in its first frame, whatever state it is in.
        h.Add(b.frame == kButtonHidden);
        h.Object(b, false);
        h.Add(b.label);
        h.Add(b.labelX);
        h.Add(b.labelY);
    }
    for (const Gauge& g : m_t.gauges) {
        h.Object(g);
        h.Add(g.shown);
        h.Add(g.direction);
        h.Add(g.value);
        h.Add(g.maximum);
    }
    return h.h;
}

// Where the animations that an idle redraw draws lie on the screen.
Rect Scene::AnimatedArea(bool windowShown) const {
    // Inside out at first, so that the first piece sets every edge.
    Rect box = Rect::FromCorners(kVsWidth, kVsHeight, 0, 0);
    auto add = [&box](int x, int y, int w, int h) {
        if (w <= 0 || h <= 0) return;
        box = box.Union(Rect{x, y, w, h}.Intersect({0, 0, kVsWidth, kVsHeight}));
    };
    auto addObject = [&add](const PictureObject& o) {
        if (!o.Shows() || !o.IsAnimation()) return;
        if (o.kind == kKindAnimCells) {
            // Every cell is added, not just the one showing, so the area covers whatever step
            // comes next and also the step being replaced.
            for (const CellPicture& c : o.cells) add(o.x + c.x, o.y + c.y, c.width, c.height);
        } else {
            add(o.x, o.y, o.width, o.height);
        }
    };
    // The conditions follow those of the redraw: system sprites count only with a shown window,
    // because otherwise they are not drawn.
    for (const PictureObject& s : m_t.sprites) {
        if (s.spriteClass == kSpriteNormal ||
            (windowShown && s.spriteClass >= 1 && s.spriteClass <= 127))
            addObject(s);
    }
    for (const Button& b : m_t.buttons) {
        if (b.frame != kButtonHidden) addObject(b);
    }
    return box;
}

// ---- DrawObject ----

void Scene::DrawFrameRows(PictureObject& obj, const CBuffer& src, int x, int y,
                          const CBuffer& target, int opacity) {
    const BlitRect r{x, y, src.Width(), src.Height(), 0, 0};
    // The opacity reaches only the default blend; the add and mask modes ignore it. In the packed
    // mask colour red is the low byte: red 1, green 2, blue 3 give 0x030201.
    switch (obj.blendMode) {
        case kBlendAdd:
            AddBlend(target, src, r);
            break;
        case kBlendBlack:
            ColourMask(target, src, r, kBlack);
            break;
        case kBlendColour:
            // Stacked animations use white; other kinds the object's own colour.
            ColourMask(target, src, r,
                       obj.kind == kKindRunLength ? (obj.red | (obj.green << 8) | (obj.blue << 16))
                                                  : kWhite);
            break;
        default:
            AlphaOpacityBlend(target, src, r, opacity);
            break;
    }
}

void Scene::DrawObject(PictureObject& obj, int x, int y, const CBuffer& target, int frame,
                       int framesMinus1, int opacity, bool compose, bool advance) {
    DrawObjectStep(obj, x, y, target, frame, framesMinus1, opacity, compose, advance, false);
}

void Scene::DrawObjectStep(PictureObject& obj, int x, int y, const CBuffer& target, int frame,
                           int framesMinus1, int opacity, bool compose, bool advance, bool again) {
    VirtualScreens& vs = m_l.screens;
    opacity = std::clamp(opacity, 0, 255);
    // Membership is decided by address, so a copy of a table entry is treated as a plain picture:
    // no overlay, no background clearing, no class opacity.
    const bool isSprite =
        !m_t.sprites.empty() && &obj >= &m_t.sprites.front() && &obj <= &m_t.sprites.back();
    // The player's setting replaces the opacity passed in: 50 percent gives 50 * 255 / 100 = 127.
    if (isSprite && obj.spriteClass == kSpriteSystemOpacity) opacity = WindowOpacity() * 255 / 100;
    const bool toOverlay =
        &target == &vs.scene && compose && isSprite && obj.spriteClass == kSpriteNormal;
    const CBuffer& dst = toOverlay ? vs.overlay : target;
    const bool isBackground = isSprite && &obj == &m_t.sprites.front();
    // vs.current is put back at the very end, so the cases below leave with break. A return would
    // keep it pointing at this target, which may be a caller's short-lived view.
    CBuffer* const saved = vs.current;
    vs.current = const_cast<CBuffer*>(&dst);

    const int frames = framesMinus1 + 1;
    switch (obj.kind) {
        case kKindAnimStacked:
        case kKindAnimRunLength: {
            const int fh = obj.height;
            if (fh <= 0 || obj.frameCount <= 0) break;
            // The current sequence's current step names the frame; then the step moves on.
            int f = frame, repeatType = 0, steps = 0;
            if (obj.SequenceRecord(obj.currentSequence, repeatType, steps) && steps > 0) {
                obj.currentStep = std::clamp(obj.currentStep, 0, steps - 1);
                if (again) {
                    // The step has already moved on, so the one before it is wanted, wrapping at
                    // the front. With 4 steps, a first draw at step 3 moves on to 0, and the
                    // repeat computes (0 + 3) % 4 = 3.
                    f = obj.StepFrame(obj.currentSequence, (obj.currentStep + steps - 1) % steps);
                } else {
                    f = obj.StepFrame(obj.currentSequence, obj.currentStep);
                    obj.currentStep = (obj.currentStep + 1) % steps;
                }
            }
            f = std::clamp(f, 0, obj.frameCount - 1);
            // Frame f needs f + 1 full frames of data; a picture that is too short is skipped
            // instead of being read past its end.
            if (static_cast<size_t>(f + 1) * fh * obj.width * 4 > obj.pixels.size()) break;
            // The background has nothing valid beneath it. If it leaves part of the screen bare,
            // or adds to what is there, the previous frame would show through without this clear.
            if (isBackground && (!CoversScreen(obj, x, y, fh) || obj.blendMode == kBlendAdd))
                Clear(dst);
            DrawFrameRows(obj, RowsView(obj.pixels, obj.width, f * fh, fh), x, y, dst, opacity);
            break;
        }
        case kKindAnimCells:
            DrawCells(obj, x, y, dst, opacity, again);
            break;
        case kKindIndexed:
        case kKindIndexedRunLength: {
            // Here the height is that of the whole sheet: 480 rows with framesMinus1 = 3 make
            // frames of 120 rows, and frame 2 starts at row 240.
            const int fh = obj.height / frames;
            const int f = std::clamp(frame, 0, frames - 1);
            // The form with alpha holds two planes of width * height bytes, so it needs twice the
            // data, and the same offset finds the frame in both.
            const size_t plane = static_cast<size_t>(obj.width) * obj.height;
            const bool withAlpha = obj.kind == kKindIndexedRunLength;
            if (fh <= 0 || obj.pixels.size() < (withAlpha ? 2 * plane : plane)) break;
            const size_t off = static_cast<size_t>(f) * fh * obj.width;
            const BlitRect r{x, y, obj.width, fh, 0, 0};
            if (!withAlpha) {
                PaletteKey(dst, {obj.IndexPlane() + off, nullptr, obj.width, fh, obj.width},
                           obj.palette.data(), r);
            } else {
                PaletteAlpha(
                    dst, {obj.IndexPlane() + off, obj.AlphaPlane() + off, obj.width, fh, obj.width},
                    obj.palette.data(), m_l.division, r);
            }
            break;
        }
        case kKindColour:
        case kKindRunLength: {
            const int fh = obj.height / frames;
            const int f = std::clamp(frame, 0, frames - 1);
            if (fh <= 0 || static_cast<size_t>(obj.width) * obj.height * 4 > obj.pixels.size())
                break;
            const CBuffer src = RowsView(obj.pixels, obj.width, f * fh, fh);
            if (obj.kind == kKindRunLength) {
                DrawFrameRows(obj, src, x, y, dst, opacity);
                break;
            }
            // An opacity below 255 mixes with what lies underneath, so it needs a cleared screen
            // just as an uncovered edge or the add mode does.
            if (isBackground &&
                (!CoversScreen(obj, x, y, fh) || obj.blendMode == kBlendAdd || opacity < 255))
                Clear(dst);
            BlitRect r{x, y, obj.width, fh, 0, 0};
            if (obj.blendMode == kBlendAdd) {
                AddBlend(dst, src, r);
            } else if (opacity == 255) {
                // ClipBlit trims the rectangle to both images, and the copy is made only if
                // something is left of it.
                if (ClipBlit(r, dst.Width(), dst.Height(), src.Width(), src.Height()))
                    Copy(dst, src, r);
            } else {
                OpacityBlend(dst, src, r, opacity);
            }
            break;
        }
        default:
            break;
    }

    // This stands after the switch so that it also runs when the last normal sprite could not be
    // drawn; the sprites before it still have to reach the scene.
    if (&target == &vs.scene && isSprite && obj.spriteClass == kSpriteNormal &&
        IsLastNormalSprite(obj))
        OverlayToScene(advance);
    vs.current = saved;
}

int Scene::RandomDraw() {
    return m_host.Random() & 0x7FFF;
}

bool Scene::LipSyncAdvance() {
    const LipSyncTimeline* t = m_lipSync.Current();
    if (!t) return false;
    // Spans are half open: with a span from 100 to 250, 100 ms is inside and 250 ms is not. A pair
    // of -1 ends the list, and from there the answer depends on whether the elapsed time has
    // passed tailMs. At most 16 spans are looked at, and no voice timing gives false.
    const int64_t elapsed = static_cast<int64_t>(Now() - t->voiceStartMs);
    const size_t n = std::min<size_t>(t->spans.size(), 16);
    for (size_t i = 0; i < n; ++i) {
        const LipSyncSpanMs& s = t->spans[i];
        if (s.start == -1 && s.end == -1) return elapsed > t->tailMs;
        if (elapsed >= s.start && elapsed < s.end) return true;
    }
    return false;
}

void Scene::DrawCells(PictureObject& obj, int x, int y, const CBuffer& target, int opacity,
                      bool again) {
    if (obj.sequences.empty() || obj.cells.empty()) return;
    // The cells are placed relative to obj.x and obj.y, so the requested position is lent to the
    // object during the draw. Both ways out below must give the old one back.
    const int16_t savedX = obj.x, savedY = obj.y;
    obj.x = static_cast<int16_t>(x);
    obj.y = static_cast<int16_t>(y);
    auto drawCell = [&](int index) {
        if (index < 0 || static_cast<size_t>(index) >= obj.cells.size()) return;
        const CellPicture& c = obj.cells[index];
        if (c.width <= 0 || c.height <= 0 ||
            c.pixels.size() < static_cast<size_t>(c.width) * c.height * 4)
            return;
        DrawFrameRows(obj, RowsView(c.pixels, c.width, 0, c.height), obj.x + c.x, obj.y + c.y,
                      target, opacity);
    };
    auto advance = [](CellSequence& s) {
        if (s.steps > 0) s.current = (s.current + 1) % s.steps;
    };
    // Waits of existing groups are kept across draws; new groups start at 0, meaning that no wait
    // has been chosen yet.
    obj.groupWait.resize(obj.sequences.size(), 0);

    CellSequence& base = obj.sequences[0];
    if (again) {
        // The steps have moved on already: draw what the draw before this one drew.
        drawCell(obj.StepFrame(
            0, base.steps > 0 ? (base.current + base.steps - 1) % base.steps : base.current));
        // Unlike the base, these groups advance before they are drawn, so their current step is
        // the one last shown and needs no stepping back.
        for (size_t g = 1; g < obj.sequences.size(); ++g)
            drawCell(obj.StepFrame(static_cast<int>(g), obj.sequences[g].current));
        obj.x = savedX;
        obj.y = savedY;
        return;
    }
    drawCell(obj.StepFrame(0, base.current));
    advance(base);
    for (size_t g = 1; g < obj.sequences.size(); ++g) {
        CellSequence& s = obj.sequences[g];
        int repeatType = 0, steps = 0;
        obj.SequenceRecord(static_cast<int>(g), repeatType, steps);
        int& wait = obj.groupWait[g];
        // The talking groups (played once, running while a voice talks) follow the voice.
        if (repeatType == 2 && s.repeat) {
            if (LipSyncAdvance()) advance(s);
        } else {
            // The others wait a random number of draws, then run through their sequence once.
            if (wait == 0) wait = 1 + RandomDraw() % 127;
            // The wait has three states: 0 to choose one, positive while counting down, -1 while
            // the sequence runs. A random 129 gives 1 + 129 % 127 = 3, so three draws pass at rest
            // and the fourth advances. When the step returns to 0 the run is over and the next
            // draw chooses a new wait.
            if (wait > 0) {
                if (--wait == 0) wait = -1;
            } else {
                advance(s);
                if (s.current == 0) wait = 0;
            }
        }
        drawCell(obj.StepFrame(static_cast<int>(g), s.current));
    }
    obj.x = savedX;
    obj.y = savedY;
}

// ---- Windows and buttons ----

void Scene::DrawWindow(MessageWindow& w, const CBuffer& a, const CBuffer& b) {
    // `a` holds the picture without the window and `b` receives the drawing. When they are the
    // same buffer nothing can be restored, and the caller must have refreshed it beforehand.
    if (&a != &b) CopyRect(a, b, w.x, w.y, w.x + w.width - 1, w.y + w.height - 1, w.x, w.y);
    if (w.frameObj.Shows())
        DrawObject(w.frameObj, w.x + w.frameX, w.y + w.frameY, b, 0, 0, 255, false, false);
    if (!w.buttons.empty()) {
        const Point mouse = m_host.MousePosition();
        const bool held = m_host.MouseHeld();
        for (WindowButton& wb : w.buttons) {
            PictureObject& p = wb.pic;
            const int bx = w.x + p.x, by = w.y + p.y, fh = p.FrameHeight();
            const bool hover =
                mouse.x >= bx && mouse.x < bx + p.width && mouse.y >= by && mouse.y < by + fh;
            if (wb.label) {
                const PictureObject& l = *wb.label;
                const int lx = w.x + l.x, ly = w.y + l.y;
                // The area under the label is restored even when the cursor is elsewhere, which
                // removes a label left from an earlier hover.
                if (&a != &b) CopyRect(a, b, lx, ly, lx + l.width - 1, ly + l.height - 1, lx, ly);
            }
            if (!p.Shows()) continue;
            // Frame 0 is the button at rest, 1 under the cursor, 2 with the decide button held
            // over it.
            DrawButton(&w, p, bx, by, hover ? (held ? 2 : 1) : 0, b, a);
            if (hover && wb.label && wb.label->Shows())
                DrawObject(*wb.label, w.x + wb.label->x, w.y + wb.label->y, b, 0, 0, 255, false,
                           false);
        }
    }
    if (m_text.NameShown()) DrawNamePlate(w, b);
}

void Scene::RestoreUnderWindow(MessageWindow& w, Rect area, const CBuffer& target, bool withFrame) {
    CopyRect(m_l.screens.base, target, area.x, area.y, area.Right() - 1, area.Bottom() - 1, area.x,
             area.y);
    if (!withFrame || !w.frameObj.Shows()) return;
    // Drawing through the clipped part keeps the frame from being blended a second time outside
    // the area. Positions become relative to it: with area.x = 100 and the frame at 80, the frame
    // is drawn at -20.
    CBuffer part = Window(target, area.x, area.y, area.width, area.height);
    if (!part.Empty())
        DrawObject(w.frameObj, w.x + w.frameX - std::max(area.x, 0),
                   w.y + w.frameY - std::max(area.y, 0), part, 0, 0, 255, false, false);
}

bool Scene::DrawNamePlate(const MessageWindow& w, const CBuffer& target) {
    if (!m_namePlate.Shows()) return false;
    if (m_namePlate.kind == kKindRunLength &&
        m_namePlate.pixels.size() >=
            static_cast<size_t>(m_namePlate.width) * m_namePlate.height * 4) {
        // The whole picture is blended here regardless of its blend mode. One with too little
        // pixel data goes to DrawObject instead, which checks the size again and skips it.
        AlphaBlend(target, RowsView(m_namePlate.pixels, m_namePlate.width, 0, m_namePlate.height),
                   {w.x, w.y - kNamePlateRise, m_namePlate.width, m_namePlate.height, 0, 0});
    } else {
        DrawObject(m_namePlate, w.x, w.y - kNamePlateRise, target, 0, 0, 255, false, false);
    }
    return true;
}

void Scene::DrawButton(MessageWindow* owner, PictureObject& button, int x, int y, int frame,
                       const CBuffer& target, const CBuffer& restore) {
    const int fh = button.FrameHeight();
    // The old look of the button is removed first, as a translucent button would otherwise be
    // blended over its previous frame.
    if (&restore != &target)
        CopyRect(restore, target, x, y, x + button.width - 1, y + fh - 1, x, y);
    CBuffer part = Window(target, x, y, button.width, fh);
    if (backlogMode) {
        if (!part.Empty()) DrawBacklogBox(part, std::max(x, 0), std::max(y, 0));
    } else if (owner && owner->state == kWindowShown && owner->frameObj.Shows() && !part.Empty() &&
               &restore != &target) {
        // Only what was restored needs the window again; drawn twice, a translucent frame darkens.
        DrawObject(owner->frameObj, owner->x + owner->frameX - std::max(x, 0),
                   owner->y + owner->frameY - std::max(y, 0), part, 0, 0, 255, false, false);
    }
    // For the colour and indexed kinds a frame past the last is clamped, so a two-frame button
    // shows frame 1 while held.
    DrawObject(button, x, y, target, frame, button.framesMinus1, 255, false, false);
}

// ---- Gauges ----

void Scene::PaintGauge(const Gauge& g, int from, int to) {
    PaintGauge(g, from, to, m_l.screens.scene);
}

// `from` and `to` are gauge values, turned into columns with the right one excluded. With x = 100,
// width 200 and maximum 50, painting 10 to 20 covers columns 140 to 179. The write box keeps a
// scissored target inside its band.
void Scene::PaintGauge(const Gauge& g, int from, int to, const CBuffer& target) {
    if (g.maximum <= 0 || target.Empty()) return;
    const Rect box = target.WriteBox();
    const int x0 = g.x + from * g.width / g.maximum, x1 = g.x + to * g.width / g.maximum;
    const uint8_t colour[3] = {g.blue, g.green, g.red};
    const int p = g.mix;
    for (int y = std::max<int>(g.y, box.y); y < std::min(g.y + g.height, box.Bottom()); ++y) {
        for (int x = std::max(x0, box.x); x < std::min(x1, box.Right()); ++x) {
            uint8_t* px = reinterpret_cast<uint8_t*>(target.Pixel(x, y));
            for (int c = 0; c < 3; ++c) {
                // A mix of 0 replaces the colour, a positive one adds that percentage of it, a
                // negative one subtracts that percentage of its complement. Colour 200 at mix 50
                // adds 100; colour 55 at mix -50 takes away (255 - 55) * 50 / 100 = 100. Results
                // are held within 0 to 255.
                if (p == 0)
                    px[c] = colour[c];
                else if (p > 0)
                    px[c] = static_cast<uint8_t>(std::min(255, px[c] + colour[c] * p / 100));
                else
                    px[c] = static_cast<uint8_t>(std::max(0, px[c] - (255 - colour[c]) * -p / 100));
            }
            if (p == 0) px[3] = 0;
        }
    }
}

bool Scene::OperationGauge(Operation& op) {
    const int i = op.params[0];
    if (!CheckedIndex(i, m_t.gauges.size())) {
        // An operation naming no gauge is dropped at once, so that it cannot hold up the queue.
        m_l.ops.Pop();
        return false;
    }
    const Gauge& g = m_t.gauges[i];
    const uint32_t now = Now();
    // The operation keeps its progress in its own parameters: 7 marks it as started, 5 holds the
    // start time and 6 the value painted so far.
    if (!op.params[7]) {
        op.params[7] = 1;
        op.params[5] = static_cast<int>(now);
        op.params[6] = 0;
    }
    const uint32_t elapsed = now - static_cast<uint32_t>(op.params[5]);
    // At least 1 ms, so that the division below is never by zero.
    const uint32_t duration = static_cast<uint32_t>(std::max(op.params[4], 1));
    const bool done = elapsed >= duration || Skipping() || EffectsOff();
    // The product is formed in 64 bits to avoid overflow. With value 80, 250 of 1000 ms give 20.
    // Finishing uses g.value itself, so a late frame or a skip still ends exactly on it.
    const int value = done ? g.value : static_cast<int>(int64_t(g.value) * elapsed / duration);
    // Only the stretch since the last frame is painted: a mixing gauge painted twice over the same
    // columns would get stronger there.
    PaintGauge(g, op.params[6], value);
    op.params[6] = value;
    const VirtualScreens& vs = m_l.screens;
    CopyRect(vs.scene, vs.front, g.x, g.y, g.x + g.width - 1, g.y + g.height - 1, g.x, g.y);
    // The pop comes last because `op` refers to the queue entry, and the painted value was still
    // written to it above.
    if (done) m_l.ops.Pop();
    return true;
}

}  // namespace qor
