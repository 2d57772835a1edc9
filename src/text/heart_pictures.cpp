// Draws the heart pictures from the heart curve, with 4x4 samples per pixel for smooth edges.
#include "text/heart_pictures.h"

namespace qor {

namespace {

// Inside the classic heart curve (x^2 + y^2 - 1)^3 - x^2 y^3 <= 0, y pointing up.
bool InsideHeart(double x, double y) {
    const double a = x * x + y * y - 1.0;
    return a * a * a - x * x * y * y * y <= 0.0;
}

// Adds one heart whose bounding square has its top-left at (left, top) and the given side.
void AddHeart(HeartPicture& pic, double left, double top, double side) {
    // The curve spans x in [-1.14, 1.14] and y in [-1.0, 1.24]; map that box onto the square.
    constexpr double kHalfWidth = 1.14, kTopY = 1.24, kSpanY = 2.24;
    for (int py = 0; py < kHeartSide; ++py) {
        for (int px = 0; px < kHeartSide; ++px) {
            int hits = 0;
            for (int sy = 0; sy < 4; ++sy) {
                for (int sx = 0; sx < 4; ++sx) {
                    const double u = (px + (sx + 0.5) / 4 - left) / side;
                    const double v = (py + (sy + 0.5) / 4 - top) / side;
                    if (u < 0 || u > 1 || v < 0 || v > 1) continue;
                    if (InsideHeart((u * 2 - 1) * kHalfWidth, kTopY - v * kSpanY)) ++hits;
                }
            }
            if (hits == 0) continue;
            uint8_t& d = pic[py * kHeartSide + px];
            const int level = hits * 255 / 16;
            if (level > d) d = uint8_t(level);
        }
    }
}

}  // namespace

HeartPicture MakeHeartPicture(int which) {
    HeartPicture pic{};
    if (which == 1) {
        AddHeart(pic, 2, 4, 50);
        AddHeart(pic, 38, 36, 48);
    } else {
        AddHeart(pic, 3, 3, 82);
    }
    return pic;
}

}  // namespace qor
