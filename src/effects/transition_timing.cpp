// Kind families and the strip transitions' line sets.
#include "effects/transition_timing.h"

namespace qor {

// Sorts transition kinds into families and works out which screen columns (sides 0 and 1) or rows
// (2 and 3) a strip transition copies at one step. Strip size n must be positive, since BlindLines
// cannot reach its limit with 0.
UdFamily FamilyOf(int kind) {
    switch (kind) {
        case 0:
            return UdFamily::Cut;
        case 1:
            return UdFamily::CrossFade;
        case 2:
            return UdFamily::Mask;
        case 10:
        case 11:
        case 12:
        case 13:
            return UdFamily::Blinds;
        case 15:
        case 16:
        case 17:
        case 18:
            return UdFamily::Wipe;
        case 31:
        case 32:
        case 34:
        case 35:
        case 36:
        case 37:
        case 38:
            return UdFamily::TwoPhase;
        default:
            break;
    }
    if (kind >= 19 && kind <= 39) return UdFamily::Timed;
    return UdFamily::CutPlain;
}

// Odd sides count back from each strip's end: n = 12, s = 3 gives 3, 15, 27 and so on for side 0,
// but 9, 21, 33 for side 1.
std::vector<int> BlindLines(int side, int n, int s) {
    const int limit = side < 2 ? 800 : 600;
    std::vector<int> lines;
    if (side % 2 == 0) {
        for (int64_t c = s; c < limit; c += n) lines.push_back(static_cast<int>(c));
    } else {
        for (int64_t c = n - s; c < limit; c += n)
            if (c >= 0) lines.push_back(static_cast<int>(c));
    }
    return lines;
}

std::vector<int> WipeLines(int side, int n, int t) {
    const int limit = side < 2 ? 800 : 600;
    std::vector<int> lines;
    // More strips join as t grows: n = 12, t = -6 takes k from 0 to 5 and off from -6 to 54, and
    // the -6 is dropped as off screen.
    for (int64_t k = 0; k < static_cast<int64_t>(n) + t; ++k) {
        const int64_t off = k * n + t;
        const int64_t line = side % 2 == 0 ? off : limit - off;
        if (line >= 0 && line < limit) lines.push_back(static_cast<int>(line));
        if (side % 2 == 0 ? off >= limit : limit - off < 0)
            break;  // all further lines are off screen
    }
    return lines;
}

}  // namespace qor
