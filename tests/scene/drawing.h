// Pictures drawn by the tests: a colour from its parts and an image from a function of (x, y).
#pragma once

#include <algorithm>
#include <cstdint>

#include "graphics/picture.h"

namespace qortest {

inline uint32_t Argb(int a, int r, int g, int b) {
    auto c = [](int v) { return uint32_t(std::clamp(v, 0, 255)); };
    return c(a) << 24 | c(r) << 16 | c(g) << 8 | c(b);
}

template <class F>
qor::RgbaImage Draw(int w, int h, F f) {
    qor::RgbaImage img{w, h, std::vector<uint32_t>(static_cast<size_t>(w) * h)};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img.pixels[y * w + x] = f(x, y);
    return img;
}

}  // namespace qortest
