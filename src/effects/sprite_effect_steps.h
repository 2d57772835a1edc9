// The motion of the sprite effects of "ef": where sprite i is drawn, how opaque, and how the
// shakes step, as functions of the time since the effect started.
#pragma once

#include <array>
#include <cstdint>

#include "script/operation_queue.h"

namespace qor {

// Operation codes of "ef" kinds (kinds 10, 13 to 15 and those outside 1..30 have none: 0).
int SpriteEffectOperation(int kind);
inline constexpr int kOpSpriteEffectFirst = 39, kOpSpriteEffectLast = 64;
inline constexpr int kOpEfexFirst = 65, kOpEfexLast = 67;
// The kind whose operation a code is (the inverse of the above), or 0.
int SpriteEffectKind(int code);

// The values of a sprite-effect operation.
enum EfValue { kEfSprite = 0, kEfX, kEfY, kEfA, kEfT, kEfStart, kEfU, kEfV, kEfX0, kEfY0 };

struct SpriteDraw {
    int x = 0, y = 0, opacity = 255;
};
// What one update shows of sprite i: up to two draws; `done` when the effect has reached its end.
struct SpriteEffectFrame {
    bool done = false;
    int count = 0;
    std::array<SpriteDraw, 2> draws{};
};

// Kinds 1 to 9 at e ms: the draws while running, or done.
SpriteEffectFrame MovingFrame(int kind, const Operation& op, uint32_t e);
// Where kinds 1 to 9 leave sprite i: its new position, or cleared (7 and 9).
struct SpriteEffectEnd {
    int x = 0, y = 0;
    bool clear = false;
};
SpriteEffectEnd MovingEnd(int kind, const Operation& op);

// The offset of the shaking kinds 11, 12, 16 and 17 at update `step` (from 0); done once the
// kind's steps are used up.
struct ShakeOffset {
    int dx = 0, dy = 0;
    bool done = false;
};
ShakeOffset ShakeStep(int kind, int step);
// Kinds 18 and 19: amplitude (ax, ay) shrinking to 0 over `steps` updates; sprite `phase` (0 for
// kind 18, the sprite's place in the table for 19) takes its sign from a four-step pattern.
ShakeOffset FadingShake(int ax, int ay, int steps, int step, int phase);

// Progress 0..255 of e in t ms (t = 0 counts as 1000).
int EffectProgress255(uint32_t e, uint32_t t);

}  // namespace qor
