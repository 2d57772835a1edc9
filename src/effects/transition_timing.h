// The timing and strip arithmetic of the transitions: which kind runs how, its progress at a given
// time, and which columns or rows a strip transition copies at each step.
#pragma once

#include <cstdint>
#include <vector>

namespace qor {

inline constexpr int kDefaultEffectDuration = 1000, kDefaultStripSize = 12;
// The wipes' step counter starts here, so the first updates copy only the strips' last lines.
inline constexpr int kWipeFirstStep = -12;

enum class UdFamily {
    Cut,        // 0: compose with the system sprites and show
    CutPlain,   // 3 to 9, 14 and unknown kinds: the same without system sprites
    CrossFade,  // 1
    Mask,       // 2
    Blinds,     // 10 to 13
    Wipe,       // 15 to 18
    Timed,      // 19 to 30, 33, 39: p = elapsed x 256 / duration
    TwoPhase,   // 31, 32, 34 to 38: old picture out, then new picture in, in half the time
};
UdFamily FamilyOf(int kind);
// Kinds whose last transformed picture stays on screen until the next transition command.
inline bool KeepsLastPicture(int kind) {
    return kind == 19 || kind == 21 || kind == 23;
}

// Strip sizes below 1 would never finish (0) or count the wrong way (negative): they become 12.
inline int StripSize(int n) {
    return n < 1 ? kDefaultStripSize : n;
}
inline int EffectDuration(int ms) {
    return ms == 0 ? kDefaultEffectDuration : ms;
}

// elapsed x scale / duration, unsigned as the engine divides, without overflow.
inline uint32_t Progress(uint32_t elapsed, uint32_t duration, uint32_t scale) {
    if (duration == 0) duration = kDefaultEffectDuration;
    return static_cast<uint32_t>(static_cast<uint64_t>(elapsed) * scale / duration);
}
// The "Timed" family's progress, 256 or more at the end; kinds 19 to 30 run from 1, not 0.
inline uint32_t TimedProgress(int kind, uint32_t elapsed, uint32_t duration) {
    const uint32_t p = Progress(elapsed, duration, 256);
    return p == 0 && kind <= 30 ? 1 : p;
}
// The "TwoPhase" family's q: 0..511 while running, 512 or more at the end.
inline uint32_t TwoPhaseProgress(uint32_t elapsed, uint32_t duration) {
    const uint64_t q = 2ull * Progress(elapsed, duration, 512);
    return q > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(q);
}

// The mask transition's weight of the old picture, 0..128, for mask value m at progress q.
inline int MaskWeight(int m, int q) {
    int w = q < 256 ? (m + 256 - q) / 2 : (m - (q - 256)) / 2;
    return w < 0 ? 0 : (w > 128 ? 128 : w);
}

// The lines (columns for left and right, rows for top and bottom) a blinds step s copies; side is
// 0 left, 1 right, 2 top, 3 bottom.
std::vector<int> BlindLines(int side, int n, int s);
// The lines a wipe step t copies, in the screen only.
std::vector<int> WipeLines(int side, int n, int t);
// Whether the wipe ends after step t (t already advanced).
inline bool WipeDone(int side, int n, int t) {
    return static_cast<int64_t>(n) * t >= (side < 2 ? 800 : 600);
}

}  // namespace qor
