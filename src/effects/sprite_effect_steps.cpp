// Sprite-effect motion: the moving and fading kinds, and the shake patterns.
#include "effects/sprite_effect_steps.h"

namespace qor {

// Works out where and how strongly a sprite is drawn at a given point of an effect, without
// drawing anything itself. Two mappings translate between effect kinds and queue codes. For moves
// and fades, MovingFrame turns elapsed time into draws until it reports done, and MovingEnd gives
// the place to rest at. Shakes go by step number instead of time and likewise report their own
// end. No state is kept between calls, so each result comes from the arguments alone.
int SpriteEffectOperation(int kind) {
    if (kind >= 1 && kind <= 9) return 38 + kind;
    switch (kind) {
        case 11:
            return 48;
        case 12:
            return 49;
        case 16:
            return 50;
        case 17:
            return 51;
        case 18:
            return 52;
        case 19:
            return 53;
        case 29:
            return 63;
        case 30:
            return 64;
        default:
            break;
    }
    if (kind >= 20 && kind <= 28) return 34 + kind;
    return 0;
}

// Searching the forward mapping keeps the two from drifting apart: code 45 is found at kind 7, as
// 38 + 7 = 45.
int SpriteEffectKind(int code) {
    for (int k = 1; k <= 30; ++k)
        if (SpriteEffectOperation(k) == code) return k;
    return 0;
}

int EffectProgress255(uint32_t e, uint32_t t) {
    if (t == 0) t = 1000;
    // The product needs 64 bits, as e * 255 outgrows 32 bits after about 16.8 million ms.
    const uint64_t p = static_cast<uint64_t>(e) * 255 / t;
    return p > 255 ? 255 : static_cast<int>(p);
}

SpriteEffectFrame MovingFrame(int kind, const Operation& op, uint32_t e) {
    const auto& v = op.params;
    const uint32_t t = v[kEfT] == 0 ? 1000u : static_cast<uint32_t>(v[kEfT]);
    SpriteEffectFrame f;
    if (kind >= 1 && kind <= 4) {
        // A negative distance would count up without end: it ends at once (at x + a as usual).
        const uint32_t a = v[kEfA] < 0 ? 0u : static_cast<uint32_t>(v[kEfA]);
        const uint32_t d = static_cast<uint32_t>(static_cast<uint64_t>(e) * a / t);
        // With a = 100 and t = 1000, e = 250 gives d = 25. Once e reaches t, d equals a and the
        // frame is done without a draw, leaving the final place to MovingEnd. A distance of 0 is
        // done at once.
        if (d >= a) {
            f.done = true;
            return f;
        }
        const int di = static_cast<int>(d);
        const int x = v[kEfX], y = v[kEfY];
        f.count = 1;
        f.draws[0] = kind == 1   ? SpriteDraw{x + di, y}
                     : kind == 2 ? SpriteDraw{x - di, y}
                     : kind == 3 ? SpriteDraw{x, y + di}
                                 : SpriteDraw{x, y - di};
        return f;
    }
    const int p = static_cast<int>(static_cast<uint64_t>(e) * 255 / t);
    const int x0 = v[kEfX0], y0 = v[kEfY0];
    switch (kind) {
        case 5:
        case 6:
        case 7: {
            const int opacity = kind == 5 ? 255 : kind == 6 ? p : 255 - p;
            if (kind == 7 ? opacity <= 0 : p >= 255) break;
            // The 64-bit differences keep a leftward move negative when multiplied by the unsigned
            // e. From 100 to 300 over 1000 ms, e = 250 gives 150, with opacity 63 for kind 6 and
            // 192 for kind 7.
            const int64_t dx = v[kEfX] - x0, dy = v[kEfY] - y0;
            f.count = 1;
            f.draws[0] = {x0 + static_cast<int>(dx * e / t), y0 + static_cast<int>(dy * e / t),
                          opacity};
            return f;
        }
        case 8:
        case 9: {
            const int opacity = kind == 8 ? p : 255 - p;
            if (kind == 8 ? p >= 255 : opacity <= 0) break;
            const int64_t s = v[kEfU];
            const int moved = static_cast<int>(static_cast<int64_t>(e) * s / t);
            // Kind 8 brings two copies together at x0 and kind 9 parts them: with s = 40 and a
            // quarter of the time gone, each stands 30 or 10 pixels from x0.
            const int sp = kind == 8 ? static_cast<int>(s) - moved : moved;
            f.count = 2;
            f.draws[0] = {x0 + sp, y0, opacity};
            f.draws[1] = {x0 - sp, y0, opacity};
            return f;
        }
        default:
            break;
    }
    f.done = true;
    return f;
}

SpriteEffectEnd MovingEnd(int kind, const Operation& op) {
    const auto& v = op.params;
    switch (kind) {
        case 1:
            return {v[kEfX] + v[kEfA], v[kEfY]};
        case 2:
            return {v[kEfX] - v[kEfA], v[kEfY]};
        case 3:
            return {v[kEfX], v[kEfY] + v[kEfA]};
        case 4:
            return {v[kEfX], v[kEfY] - v[kEfA]};
        case 5:
        case 6:
            return {v[kEfX], v[kEfY]};
        case 8:
            return {v[kEfX0], v[kEfY0]};
        default:
            return {v[kEfX0], v[kEfY0], true};  // 7 and 9
    }
}

ShakeOffset ShakeStep(int kind, int step) {
    static constexpr int kRound[2][4][2] = {
        {{0, 8}, {8, 0}, {0, -8}, {-8, 0}},   // 16: round one way
        {{0, 8}, {-8, 0}, {0, -8}, {8, 0}}};  // 17: and the other
    ShakeOffset s;
    switch (kind) {
        case 11:
        case 12: {
            // Steps 0 to 5 swing between -8 and 8, starting with -8; step 6 reports the end.
            if (step >= 6) break;
            const int d = step % 2 == 0 ? -8 : 8;
            if (kind == 11)
                s.dx = d;
            else
                s.dy = d;
            return s;
        }
        case 16:
        case 17:
            if (step >= 4) break;
            s.dx = kRound[kind - 16][step][0];
            s.dy = kRound[kind - 16][step][1];
            return s;
        default:
            break;
    }
    s.done = true;
    return s;
}

ShakeOffset FadingShake(int ax, int ay, int steps, int step, int phase) {
    static constexpr int kSigns[4][2] = {{1, 1}, {-1, -1}, {1, -1}, {-1, 1}};
    ShakeOffset s;
    if (steps <= 0 || step >= steps) {
        s.done = true;
        return s;
    }
    // left starts at steps and is never below 1 here, so the swing shrinks evenly: ax = 12 over 4
    // steps with phase 0 gives 12, -9, 6, -3.
    const int left = steps - step;
    const int* sign = kSigns[(step + phase) & 3];
    s.dx = sign[0] * static_cast<int>(static_cast<int64_t>(ax) * left / steps);
    s.dy = sign[1] * static_cast<int>(static_cast<int64_t>(ay) * left / steps);
    return s;
}

}  // namespace qor
