// The engine's point and rectangle: positions and sizes in pixels of the 800x600 picture, the
// window or a picture.
#pragma once

namespace qor {

struct Point {
    int x = 0, y = 0;
    bool operator==(const Point&) const = default;
};

}  // namespace qor
