// The rectangle's helpers: its edges, the pixel test, clipping and uniting as the drawing and
// presenting code relies on them.
#include "base/geometry.h"

#include <gtest/gtest.h>

#include <climits>

namespace qor {
namespace {

TEST(Rect, ContainsItsPixelsOnly) {
    const Rect r{10, 20, 3, 2};  // columns 10..12, rows 20..21
    EXPECT_EQ(r.Right(), 13);
    EXPECT_EQ(r.Bottom(), 22);
    struct Case {
        Point p;
        bool in;
    } cases[] = {
        {{10, 20}, true},  {{12, 21}, true},  {{11, 20}, true},   // corners and inside
        {{13, 20}, false}, {{10, 22}, false}, {{12, 22}, false},  // the edge past it
        {{9, 20}, false},  {{10, 19}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(r.Contains(c.p), c.in) << c.p.x << "," << c.p.y;
    for (const Rect& empty : {Rect{10, 20, 0, 2}, Rect{10, 20, 3, 0}, Rect{10, 20, -1, 2}}) {
        EXPECT_TRUE(empty.Empty());
        EXPECT_FALSE(empty.Contains({10, 20}));
    }
    EXPECT_FALSE(r.Empty());
    EXPECT_TRUE(r.Moved({-10, 5}).Contains({0, 25}));
    EXPECT_EQ(Rect::FromCorners(10, 20, 13, 22), r);
}

TEST(Rect, IntersectClipsCornerByCorner) {
    const Rect picture{0, 0, 800, 600};
    struct Case {
        Rect r, want;
        bool empty;
    } cases[] = {
        {{10, 10, 20, 20}, {10, 10, 20, 20}, false},          // inside: unchanged
        {{-20, -10, 50, 30}, {0, 0, 30, 20}, false},          // over the top-left corner
        {{790, 595, 20, 20}, {790, 595, 10, 5}, false},       // over the bottom-right corner
        {{-5, -5, 900, 700}, {0, 0, 800, 600}, false},        // over the whole picture
        {{800, 0, 10, 10}, {800, 0, 0, 10}, true},            // touching the right edge
        {{900, 100, 50, 50}, {900, 100, -100, 50}, true},     // beyond it: the corners as cut
        {{-100, 0, 50, 10}, {0, 0, -50, 10}, true},           // left of it
        {{5, 5, INT_MAX, INT_MAX}, {5, 5, 795, 595}, false},  // a size past the int range
    };
    for (const Case& c : cases) {
        const Rect got = c.r.Intersect(picture);
        EXPECT_EQ(got, c.want) << c.r.x << "," << c.r.y << " " << c.r.width << "x" << c.r.height;
        EXPECT_EQ(got.Empty(), c.empty) << c.r.x << "," << c.r.y;
        EXPECT_EQ(picture.Intersect(c.r), got) << "either order";
    }
}

TEST(Rect, UnionSpansBothCorners) {
    struct Case {
        Rect a, b, want;
    } cases[] = {
        {{10, 10, 5, 5}, {100, 100, 5, 5}, {10, 10, 95, 95}},  // apart: the box over both
        {{0, 0, 10, 10}, {2, 2, 3, 3}, {0, 0, 10, 10}},        // one inside the other
        {{10, 10, 5, 5}, {50, 3, 0, 0}, {10, 3, 40, 12}},      // an empty one counts by its corner
        // An inside-out start takes the first rectangle as it is.
        {Rect::FromCorners(800, 600, 0, 0), {20, 30, 40, 50}, {20, 30, 40, 50}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a.Union(c.b), c.want) << c.b.x << "," << c.b.y;
        EXPECT_EQ(c.b.Union(c.a), c.want) << "either order";
    }
}

}  // namespace
}  // namespace qor
