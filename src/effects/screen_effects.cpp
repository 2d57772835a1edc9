// Transitions and fades: the fixed kinds as the engine computes them, and our own timed kinds.
#include "effects/screen_effects.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "effects/transition_timing.h"
#include "graphics/blit.h"
#include "graphics/virtual_screen.h"

namespace qor {

namespace {

// Carries the screen from one picture to the next, either at once or through an operation that
// spans many updates. Ud and Fade prepare the screens and queue an operation holding its duration
// or strip size and its start time. Step then derives progress from the clock or a strip counter
// and draws into the front screen. During a transition the base screen holds the old picture and
// the scene screen the new one, so neither may be disturbed before the end. The last step settles
// the screens and releases the interpreter through Finish.
constexpr int W = 800, H = 600;
const BlitRect kWhole{0, 0, W, H, 0, 0};

// Blocks of the mosaic: each block shows its top-left source pixel.
void Mosaic(const CBuffer& dst, const CBuffer& src, int block) {
    // A block must be at least 1, or the loops would not move on. Blocks that cross an edge are
    // cut: at 32 the last row starts at 576 and is 24 high.
    for (int y0 = 0; y0 < H; y0 += block)
        for (int x0 = 0; x0 < W; x0 += block) {
            const uint32_t px = *src.Pixel(x0, y0);
            for (int y = y0; y < std::min(H, y0 + block); ++y)
                std::fill_n(dst.Pixel(x0, y), std::min(W, x0 + block) - x0, px);
        }
}

constexpr int kBlock = 20;
constexpr int kBlockCount = (W / kBlock) * (H / kBlock);

// The blocks of kind 39 shuffled by the engine's generator from a fixed seed: the same order in
// every run.
const std::array<uint16_t, kBlockCount>& BlockOrder() {
    static const std::array<uint16_t, kBlockCount> order = [] {
        std::array<uint16_t, kBlockCount> o{};
        for (int i = 0; i < kBlockCount; ++i) o[i] = static_cast<uint16_t>(i);
        uint32_t x = 0;
        // Works from the end down, so place i is final once swapped. The first round gives x =
        // 2531011, whose upper bits are 38, so block 38 goes to place 1199 and block 1199 to place
        // 38. Changing the seed, the constants or the direction changes the order seen on screen.
        for (int i = kBlockCount - 1; i > 0; --i) {
            x = x * 214013u + 2531011u;
            std::swap(o[i], o[((x >> 16) & 0x7FFF) % (i + 1)]);
        }
        return o;
    }();
    return order;
}

constexpr int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

}  // namespace

// Each axis is handled alone: a factor of 2 across reads source columns 200 to 599 into the full
// width, while 0.5 squeezes the full width into columns 200 to 599.
void ZoomAbout(const CBuffer& dst, const CBuffer& src, double kx, double ky) {
    int sx = 0, sy = 0, sw = W, sh = H, x = 0, y = 0, w = W, h = H;
    if (kx >= 1) {
        sw = std::max(1, static_cast<int>(W / kx + 0.5));
        sx = (W - sw) / 2;
    } else {
        w = static_cast<int>(W * kx + 0.5);
        x = (W - w) / 2;
    }
    if (ky >= 1) {
        sh = std::max(1, static_cast<int>(H / ky + 0.5));
        sy = (H - sh) / 2;
    } else {
        h = static_cast<int>(H * ky + 0.5);
        y = (H - h) / 2;
    }
    // A factor near 0 rounds to an empty rectangle and nothing is drawn, so callers that shrink a
    // picture paint the background first.
    if (w > 0 && h > 0) ScaledDraw(dst, x, y, w, h, src, sx, sy, sw, sh, false);
}

void Rotate(const CBuffer& dst, const CBuffer& src, double angle, double scale) {
    // Keeps the divisions below away from 0. Leaving dst alone is also the right picture for
    // something shrunk to nothing.
    if (scale <= 0.001) return;
    // Inverse mapping in 16.16 fixed point: each destination pixel looks up its source pixel.
    const double c = std::cos(angle) / scale, s = std::sin(angle) / scale;
    const int64_t ic = std::llround(c * 65536), is = std::llround(s * 65536);
    for (int y = 0; y < H; ++y) {
        const int64_t dy = y - H / 2;
        // u and v start at the source position of column 0, measured from the centre; a step to
        // the right adds ic and subtracts is. With no turn and scale 0.5, ic is 131072 and columns
        // 200 to 599 land inside the source. A small scale makes ic * 400 too large for 32 bits.
        int64_t u = (-W / 2) * ic + dy * is + (W / 2) * 65536LL;
        int64_t v = -(-W / 2) * is + dy * ic + (H / 2) * 65536LL;
        uint32_t* out = dst.Pixel(0, y);
        for (int x = 0; x < W; ++x, u += ic, v -= is) {
            // The shift rounds down, so -0.5 becomes -1 and is rejected; a division would turn it
            // into 0 and widen the picture's edge.
            const int64_t sx = u >> 16, sy = v >> 16;
            if (sx >= 0 && sx < W && sy >= 0 && sy < H)
                out[x] = *src.Pixel(static_cast<int>(sx), static_cast<int>(sy));
        }
    }
}

// Low mask values turn first. At q = 256 a value of 0 is already all new while 200 still keeps
// 100/128 of the old picture; at q = 511 even 255 has reached weight 0.
void MaskBlend(const CBuffer& front, const CBuffer& oldPic, const CBuffer& newPic,
               const uint8_t* mask, int q) {
#if defined(__SSE2__)
    // Four pixels at a time in 16-bit lanes. Both halves of the weight rule are
    // (m + 256 - q) / 2 limited to 0..128, so the weights are computed in lanes too; the fourth
    // byte is blended as well, as the engine's vector form does (it is never shown).
    const __m128i zero = _mm_setzero_si128(), k = _mm_set1_epi16(static_cast<int16_t>(256 - q));
    const __m128i top = _mm_set1_epi16(128);
    for (int y = 0; y < H; ++y) {
        const uint8_t* m = mask + y * W;
        uint8_t* d = front.Row(y);
        const uint8_t* o = oldPic.Row(y);
        const uint8_t* n = newPic.Row(y);
        for (int x = 0; x < W; x += 4) {
            int32_t four;
            std::memcpy(&four, m + x, 4);
            __m128i w = _mm_unpacklo_epi8(_mm_cvtsi32_si128(four), zero);
            // The arithmetic shift keeps negative sums negative, so the limit of 0 catches them.
            // With 128 as the top, the products below reach at most 255 * 128 = 32640, which still
            // fits a signed 16-bit lane.
            w = _mm_min_epi16(_mm_max_epi16(_mm_srai_epi16(_mm_add_epi16(w, k), 1), zero), top);
            // Repeats each weight over the four channels of its pixel: w0 serves pixels 0 and 1,
            // w1 pixels 2 and 3.
            const __m128i pairs = _mm_unpacklo_epi16(w, w);
            const __m128i w0 = _mm_unpacklo_epi32(pairs, pairs),
                          w1 = _mm_unpackhi_epi32(pairs, pairs);
            const __m128i ov = _mm_loadu_si128(reinterpret_cast<const __m128i*>(o + 4 * x));
            const __m128i nv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(n + 4 * x));
            const __m128i nl = _mm_unpacklo_epi8(nv, zero), nh = _mm_unpackhi_epi8(nv, zero);
            const __m128i dl = _mm_sub_epi16(_mm_unpacklo_epi8(ov, zero), nl);
            const __m128i dh = _mm_sub_epi16(_mm_unpackhi_epi8(ov, zero), nh);
            const __m128i rl = _mm_add_epi16(nl, _mm_srai_epi16(_mm_mullo_epi16(dl, w0), 7));
            const __m128i rh = _mm_add_epi16(nh, _mm_srai_epi16(_mm_mullo_epi16(dh, w1), 7));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 4 * x), _mm_packus_epi16(rl, rh));
        }
    }
#else
    int weight[256];
    for (int m = 0; m < 256; ++m) weight[m] = MaskWeight(m, q);
    for (int y = 0; y < H; ++y) {
        const uint8_t* m = mask + y * W;
        uint8_t* d = front.Row(y);
        const uint8_t* o = oldPic.Row(y);
        const uint8_t* n = newPic.Row(y);
        for (int i = 0; i < W * 4; ++i)
            d[i] = static_cast<uint8_t>(n[i] + (((o[i] - n[i]) * weight[m[i / 4]]) >> 7));
    }
#endif
}

void Tint(const CBuffer& dst, const CBuffer& src, int amount) {
    const int w = std::min(dst.Width(), src.Width()), h = std::min(dst.Height(), src.Height());
    // Step can pass 256, which is cut to 255: enough to bring any channel to black or white.
    const int a = std::clamp(std::abs(amount), 0, 255);
    // B, G, R change by a, the fourth byte stays.
    uint8_t pat[16];
    for (int i = 0; i < 16; ++i) pat[i] = (i & 3) == 3 ? 0 : static_cast<uint8_t>(a);
    for (int y = 0; y < h; ++y) {
        uint8_t* d = dst.Row(y);
        const uint8_t* s = src.Row(y);
        int i = 0;
#if defined(__SSE2__)
        const __m128i pv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pat));
        for (; i + 16 <= w * 4; i += 16) {
            const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i),
                             amount >= 0 ? _mm_subs_epu8(sv, pv) : _mm_adds_epu8(sv, pv));
        }
#endif
        for (; i < w * 4; ++i) {
            const int v = amount >= 0 ? s[i] - pat[i & 15] : s[i] + pat[i & 15];
            d[i] = static_cast<uint8_t>(std::clamp(v, 0, 255));
        }
    }
}

// Rows must lie in 0..599 and columns in 0..799, since they index the buffers directly.
void CopyLines(const CBuffer& dst, const CBuffer& src, const std::vector<int>& lines, bool rows) {
    if (rows) {
        for (int r : lines) std::memcpy(dst.Row(r), src.Row(r), W * 4u);
        return;
    }
    for (int y = 0; y < H; ++y) {
        uint32_t* d = dst.Pixel(0, y);
        const uint32_t* s = src.Pixel(0, y);
        for (int c : lines) d[c] = s[c];
    }
}

// The mask has its full 480000 bytes, all 0, before any file is loaded, so MaskBlend has a whole
// plane to read from the start.
ScreenEffects::ScreenEffects(VirtualScreens& screens, ParticleLayer& particles,
                             IScreenEffectsHost& host)
    : mask(static_cast<size_t>(W) * H), m_screens(screens), m_particles(particles), m_host(host) {}

// Created on first use, since just the stretching kinds 19, 21 and 23 draw through it.
const CBuffer& ScreenEffects::Scratch() {
    if (m_scratch.Empty()) m_scratch.Create(W, H, m_screens.VectorFlag());
    return m_scratch;
}

void ScreenEffects::Ud(int kind, int p1, std::string_view maskName, int p2) {
    const UdFamily family = FamilyOf(kind);
    // Both cut families finish inside this call; no operation is queued for Step.
    if (family == UdFamily::Cut || family == UdFamily::CutPlain) {
        m_host.Compose(family == UdFamily::Cut && m_host.WindowShown());
        Copy(m_screens.base, m_screens.scene, kWhole);
        Copy(m_screens.front, m_screens.scene, kWhole);
        m_host.ShowWholeScreen();
        return;
    }
    // The picture now shown becomes the starting picture; the scene screen gets the new one.
    Copy(m_screens.base, m_screens.overlay, kWhole);
    Copy(m_screens.front, m_screens.overlay, kWhole);
    int param = EffectDuration(p1);
    if (family == UdFamily::Mask) {
        std::string name(maskName);
        name += ".msk";
        std::vector<uint8_t> plane;
        // The new plane is taken over only at exactly 800 * 600 bytes, the amount MaskBlend reads;
        // otherwise the transition runs with the previous mask. The duration comes from p2 here.
        if (m_host.LoadMask(name, plane) && plane.size() == mask.size()) mask = std::move(plane);
        param = EffectDuration(p2);
    } else if (family == UdFamily::Blinds || family == UdFamily::Wipe) {
        param = StripSize(p1);
    }
    m_host.Compose(false);
    Operation op;
    op.kind = kOpTransition;
    // Step reads back slots 0, 3 and 4: kind, duration or strip size, and start time. The clock is
    // read after Compose, so slow composing does not shorten the effect.
    op.params = {kind, W, H, param, static_cast<int>(m_host.Now()), 0, 0, 0, 0, 0};
    m_host.StartOperation(op);
}

// A fade out starts from the scene screen as it stands. The operation must use a transition's
// slots for duration and start time, because Step reads them before it looks at the code.
void ScreenEffects::Fade(int code, int t) {
    // A fade in shows the picture that was built while the screen was dark.
    if (code == kOpFadeInBlack || code == kOpFadeInWhite) m_host.Compose(false);
    Operation op;
    op.kind = code;
    op.params = {0, W, H, EffectDuration(t), static_cast<int>(m_host.Now()), 0, 0, 0, 0, 0};
    m_host.StartOperation(op);
}

void ScreenEffects::CommonEnd(bool advanceParticles) {
    Copy(m_screens.base, m_screens.scene, kWhole);
    Copy(m_screens.front, m_screens.scene, kWhole);
    m_particles.Draw(m_screens.front, advanceParticles);
    Finish();
}

// Every transition leaves its step counters at their starts and lets the interpreter go on.
void ScreenEffects::Finish() {
    // Resetting at the end also covers a strip effect cut short by skipping: the next one still
    // finds a fresh counter.
    blindStep = 0;
    wipeStep = kWipeFirstStep;
    m_host.EndOperation();
}

void ScreenEffects::KeepLastPicture() {
    // The front screen is saved before the particles are drawn, or they would become part of the
    // base picture.
    Copy(m_screens.base, m_screens.front, kWhole);
    m_particles.Draw(m_screens.front, true);
    m_host.SetScenePending();
    Finish();
}

bool ScreenEffects::Step(const Operation& op) {
    const bool fast = m_host.FastForward();
    // Unsigned subtraction survives the clock wrapping round: a start of 0xFFFFFFF0 and a present
    // time of 0x10 give 32 ms.
    const uint32_t elapsed = m_host.Now() - static_cast<uint32_t>(op.params[4]);
    const uint32_t duration = static_cast<uint32_t>(op.params[3]);
    const CBuffer& front = m_screens.front;
    const CBuffer& scene = m_screens.scene;

    if (op.kind != kOpTransition) {
        const uint32_t p = fast ? 256 : Progress(elapsed, duration, 256);
        const bool white = op.kind == kOpFadeOutWhite || op.kind == kOpFadeInWhite;
        const bool out = op.kind == kOpFadeOutBlack || op.kind == kOpFadeOutWhite;
        if (p < 256) {
            // A fade out counts up from 0, a fade in down from 256. Each frame tints the untouched
            // scene screen, not the front, so the steps do not add up: p = 64 in a fade out lowers
            // channels by 64 in total.
            const int amount = out ? static_cast<int>(p) : 256 - static_cast<int>(p);
            Tint(front, scene, white ? -amount : amount);
            m_particles.Draw(front, true);
            return true;
        }
        if (out) {
            Fill(scene, 0, 0, W, H, white ? 0xFFFFFF : 0);
            Copy(m_screens.base, scene, kWhole);
            Copy(front, scene, kWhole);
            m_particles.Draw(front, false);
            m_host.SetFaded(white ? 2 : 1);
            Finish();
        } else {
            CommonEnd(false);
        }
        return true;
    }

    const int kind = op.params[0];
    const UdFamily family = FamilyOf(kind);
    switch (family) {
        case UdFamily::CrossFade: {
            const uint32_t p = Progress(elapsed, duration, 256);
            // Leaving the switch means the effect is over, and CommonEnd below puts up the
            // finished new picture.
            if (fast || p >= 256) break;
            crossFade = static_cast<int>(p);
            // Starting again from the old picture makes the mix depend on p alone, so a missed
            // update does no harm. The factor 1/256 is exact in a float, so p comes back
            // unchanged.
            Copy(front, m_screens.base, kWhole);
            OpacityBlend(front, scene, kWhole,
                         static_cast<int>(static_cast<float>(p) * (1.0f / 256) * 256));
            m_particles.Draw(front, true);
            return true;
        }
        case UdFamily::Mask: {
            // Runs to 512 because a pixel takes about 256 steps to change and the mask values
            // spread the starts over another 255.
            const uint32_t q = Progress(elapsed, duration, 512);
            if (fast || q >= 512) break;
            MaskBlend(front, m_screens.base, scene, mask.data(), static_cast<int>(q));
            m_particles.Draw(front, true);
            return true;
        }
        case UdFamily::Blinds: {
            if (fast) break;
            // Slot 3 is a strip size here, and progress counts calls, not time: with n = 20 the
            // twentieth call ends the effect. Each call copies just the lines of its step and
            // relies on the front screen keeping the earlier ones.
            const int side = kind - 10, n = duration;
            CopyLines(front, m_screens.overlay, BlindLines(side, n, blindStep), side >= 2);
            if (++blindStep < n) return true;
            break;
        }
        case UdFamily::Wipe: {
            if (fast) break;
            const int side = kind - 15, n = duration;
            CopyLines(front, m_screens.overlay, WipeLines(side, n, wipeStep), side >= 2);
            if (!WipeDone(side, n, ++wipeStep)) return true;
            break;
        }
        case UdFamily::Timed: {
            const uint32_t p = fast ? 256 : TimedProgress(kind, elapsed, duration);
            if (p < 256) {
                DrawOwnKind(kind, static_cast<int>(p));
                m_particles.Draw(front, true);
                return true;
            }
            if (KeepsLastPicture(kind)) {
                // 255 is the largest progress DrawOwnKind takes, so the picture to keep is drawn
                // there, even when skipping jumps straight to the end.
                DrawOwnKind(kind, 255);
                KeepLastPicture();
                return true;
            }
            break;
        }
        case UdFamily::TwoPhase: {
            const uint32_t q = fast ? 512 : TwoPhaseProgress(elapsed, duration);
            if (q >= 512) break;
            DrawTwoPhase(kind, static_cast<int>(q));
            m_particles.Draw(front, true);
            return true;
        }
        default:
            break;
    }
    CommonEnd(true);
    return true;
}

// Kinds 19 to 30, 33 and 39 at progress p (0..255): old is the base screen, new the scene screen.
void ScreenEffects::DrawOwnKind(int kind, int p) {
    const CBuffer& front = m_screens.front;
    const CBuffer& oldPic = m_screens.base;
    const CBuffer& newPic = m_screens.scene;
    const double t = p / 256.0;
    switch (kind) {
        case 19:    // push in: both pictures zoom towards 2x about the centre while cross-fading
        case 21:    // the same stretching only across
        case 23: {  // and only down
            const double k = 1 + t;
            const double kx = kind == 23 ? 1 : k, ky = kind == 21 ? 1 : k;
            ZoomAbout(front, oldPic, kx, ky);
            // The new picture is scaled on the side because the blend takes it at full size; both
            // need the same zoom to stay aligned.
            ZoomAbout(Scratch(), newPic, kx, ky);
            OpacityBlend(front, Scratch(), kWhole, p);
            break;
        }
        case 20:  // the new picture grows out of the centre
            Copy(front, oldPic, kWhole);
            ZoomAbout(front, newPic, t, t);
            break;
        case 22:  // the old picture shrinks into the centre
            Copy(front, newPic, kWhole);
            ZoomAbout(front, oldPic, 1 - t, 1 - t);
            break;
        case 24: {                           // dissolve through a 4x4 ordered dither
            // p = 128 gives 8, half the cells; from p = 241 on the level is 16 and the whole
            // picture is new.
            const int level = p * 17 / 256;  // 0..16 of the 16 cells turned
            for (int y = 0; y < H; ++y) {
                uint32_t* d = front.Pixel(0, y);
                const uint32_t* o = oldPic.Pixel(0, y);
                const uint32_t* n = newPic.Pixel(0, y);
                for (int x = 0; x < W; ++x) d[x] = kBayer[y & 3][x & 3] < level ? n[x] : o[x];
            }
            break;
        }
        case 25: {  // the old picture splits: halves slide out left and right
            // At p = 128 off is 200: old columns 200 to 399 land at 0 and 400 to 599 at 600,
            // leaving the middle 400 columns to the new picture.
            const int off = p * (W / 2) / 256;
            Copy(front, newPic, kWhole);
            Copy(front, oldPic, BlitRect{0, 0, W / 2 - off, H, off, 0});
            Copy(front, oldPic, BlitRect{W / 2 + off, 0, W / 2 - off, H, W / 2, 0});
            break;
        }
        case 26: {  // halves slide out up and down
            const int off = p * (H / 2) / 256;
            Copy(front, newPic, kWhole);
            Copy(front, oldPic, BlitRect{0, 0, W, H / 2 - off, 0, off});
            Copy(front, oldPic, BlitRect{0, H / 2 + off, W, H / 2 - off, 0, H / 2});
            break;
        }
        case 27: {  // the new picture pushes in from the right
            // The two pieces meet at column 800 - off and together fill the row, so no full copy
            // is needed first.
            const int off = p * W / 256;
            Copy(front, oldPic, BlitRect{0, 0, W - off, H, off, 0});
            Copy(front, newPic, BlitRect{W - off, 0, off, H, 0, 0});
            break;
        }
        case 28: {  // and from the bottom
            const int off = p * H / 256;
            Copy(front, oldPic, BlitRect{0, 0, W, H - off, 0, off});
            Copy(front, newPic, BlitRect{0, H - off, W, off, 0, 0});
            break;
        }
        case 29: {  // an iris opens from the centre
            // 500 is the distance from the centre to a corner, 400 across and 300 down. At p = 255
            // r is 498, so the very corners are still old.
            const int64_t r = static_cast<int64_t>(p) * 500 / 256;
            for (int y = 0; y < H; ++y) {
                uint32_t* d = front.Pixel(0, y);
                const uint32_t* o = oldPic.Pixel(0, y);
                const uint32_t* n = newPic.Pixel(0, y);
                const int64_t dy = y - H / 2;
                for (int x = 0; x < W; ++x) {
                    const int64_t dx = x - W / 2;
                    d[x] = dx * dx + dy * dy < r * r ? n[x] : o[x];
                }
            }
            break;
        }
        case 30: {  // a diagonal wipe with a soft edge, top left to bottom right
            const int span = W + H + 64;
            const int edge = p * span / 256 - 64;
            for (int y = 0; y < H; ++y) {
                uint8_t* d = front.Row(y);
                const uint8_t* o = oldPic.Row(y);
                const uint8_t* n = newPic.Row(y);
                for (int x = 0; x < W; ++x) {
                    // The edge is 64 pixels wide: a climbs from 0 at 32 past it to 256 at 32
                    // before it. At p = 128 edge is 668, and pixels with x + y = 668 get 128, an
                    // even mix.
                    const int a = std::clamp((edge - (x + y)) * 4 + 128, 0, 256);
                    for (int c = 0; c < 3; ++c) {
                        const int i = x * 4 + c;
                        d[i] = static_cast<uint8_t>(o[i] + (((n[i] - o[i]) * a) >> 8));
                    }
                }
            }
            break;
        }
        case 33:  // the new picture turns in from half a turn while growing from the centre
            Copy(front, oldPic, kWhole);
            Rotate(front, newPic, M_PI * (1 - t), t);
            break;
        default: {  // 39: 20x20 blocks turn in a fixed scattered order
            const auto& order = BlockOrder();
            // p = 128 turns 600 of the 1200 blocks. All turned blocks are drawn again each frame,
            // since the front screen is reset to the old picture first.
            const int turned = p * static_cast<int>(order.size()) / 256;
            Copy(front, oldPic, kWhole);
            for (int i = 0; i < turned; ++i) {
                const int bx = (order[i] % (W / kBlock)) * kBlock,
                          by = (order[i] / (W / kBlock)) * kBlock;
                Copy(front, newPic, BlitRect{bx, by, kBlock, kBlock, bx, by});
            }
            break;
        }
    }
}

// Kinds 31, 32 and 34 to 38: the old picture transformed with q / 256 while q < 256, then the new
// one with (512 - q) / 256.
void ScreenEffects::DrawTwoPhase(int kind, int q) {
    const CBuffer& front = m_screens.front;
    const bool first = q < 256;
    const CBuffer& pic = first ? m_screens.base : m_screens.scene;
    // The pictures change places at full transformation: q = 255 shows the old one at 255, q = 256
    // the new one at 256, and q = 511 leaves just 1.
    const int f = first ? q : 512 - q;  // 0 = untouched .. 256 = fully transformed
    const double t = f / 256.0;
    switch (kind) {
        case 31:  // mosaic
            Mosaic(front, pic, 1 + f * 31 / 256);
            break;
        case 32:  // zoom into the centre
            ZoomAbout(front, pic, 1 + 3 * t, 1 + 3 * t);
            break;
        case 34:  // squeezed across to a line
        case 35:  // squeezed down to a line
            // The squeezed picture leaves part of the screen uncovered, so it is cleared first. At
            // f = 256 the factor is 0, ZoomAbout draws nothing and the screen is black.
            Fill(front, 0, 0, W, H, 0);
            ZoomAbout(front, pic, kind == 34 ? 1 - t : 1, kind == 35 ? 1 - t : 1);
            break;
        case 36:  // through black
        case 37:  // through white
            Tint(front, pic, kind == 36 ? std::min(f, 255) : -std::min(f, 255));
            break;
        default:  // 38: turned and shrunk into the centre on black
            Fill(front, 0, 0, W, H, 0);
            // In the second half f runs back down, so the new picture turns back from half a turn
            // to upright as it grows.
            Rotate(front, pic, M_PI * t, 1 - t);
            break;
    }
}

}  // namespace qor
