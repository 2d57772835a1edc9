// The engine's point and rectangle: positions and sizes in pixels of the 800x600 picture, the
// window or a picture.
#pragma once

#include <algorithm>
#include <cstdint>

namespace qor {

struct Point {
    int x = 0, y = 0;
    bool operator==(const Point&) const = default;
};

// A rectangle of pixels: its top-left corner and its size. Right() and Bottom() are the first
// column and row past it; a width or height of zero or less holds no pixel.
struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Rect&) const = default;

    // The rectangle from (left, top) up to, not including, (right, bottom).
    static constexpr Rect FromCorners(int left, int top, int right, int bottom) {
        return {left, top, right - left, bottom - top};
    }

    constexpr int Right() const { return x + width; }
    constexpr int Bottom() const { return y + height; }
    constexpr bool Empty() const { return width <= 0 || height <= 0; }
    // Whether p is one of its pixels.
    constexpr bool Contains(Point p) const {
        return x <= p.x && p.x < Right() && y <= p.y && p.y < Bottom();
    }
    constexpr Rect Moved(Point by) const { return {x + by.x, y + by.y, width, height}; }

    // The part that lies inside `other` (a picture, a clip): corner by corner, so it is Empty(),
    // with a size of zero or less, where they do not meet. A far edge beyond the int range (a huge
    // size from a script) is cut like any other.
    constexpr Rect Intersect(const Rect& other) const {
        const int left = std::max(x, other.x), top = std::max(y, other.y);
        const int64_t right = std::min(int64_t{x} + width, int64_t{other.x} + other.width);
        const int64_t bottom = std::min(int64_t{y} + height, int64_t{other.y} + other.height);
        return {left, top, static_cast<int>(right - left), static_cast<int>(bottom - top)};
    }
    // The smallest rectangle over both, corner by corner: an empty one counts by its corners too,
    // as the changed-rectangle collectors unite whatever they are given.
    constexpr Rect Union(const Rect& other) const {
        return FromCorners(std::min(x, other.x), std::min(y, other.y),
                           std::max(Right(), other.Right()), std::max(Bottom(), other.Bottom()));
    }
};

}  // namespace qor
