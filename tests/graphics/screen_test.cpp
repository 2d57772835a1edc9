// The VirtualScreens, presenting in each display method, the display device's mode list,
// resolution changes and movie surface, and the scaled method's 4:3 picture.
#include <gtest/gtest.h>

#include "graphics/display_device.h"
#include "graphics/virtual_screen.h"
#include "support.h"

namespace qor {
namespace {

// Drives the off-screen pictures and the display device against a recording platform, then checks
// which rectangles reached the window and which pixels landed there. The presenting cases fill the
// front picture with values that encode their own coordinates, so a single compared pixel proves
// both where it came from and where it went. The device cases script the recorder's modes and
// refusals before Init, because the mode list is built from them there. Buffers and screens take
// the address of this constant as their flag, not its value.
const int kOn = 1;

// The platform is declared before the screens because members are built in that order and the
// screens' constructor takes the platform by reference.
struct Fixture {
    test::TestPlatform platform;
    VirtualScreens screens{platform, &kOn};
    Fixture() {
        EXPECT_TRUE(screens.Create());
        // Each value packs the row above bit 12 and the column below it; x stays under 4096, so
        // the two never overlap. Pixel (20, 10) holds 10 * 4096 + 20 = 40980. Pixel (0, 0) holds
        // 0, the same as an untouched window, so comparing it proves nothing.
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x) *screens.front.Pixel(x, y) = (y << 12) | x;
    }
    // Reads the recorded window as rows of 800 pixels from the top. There is no range check, so x
    // must be 0 to 799 and y 0 to 599.
    uint32_t Window(int x, int y) const { return platform.videoRec->window[y * 800 + x]; }
};

TEST(VirtualScreens, CreateClearsFrontAndMakesItCurrent) {
    test::TestPlatform p;
    VirtualScreens s(p, &kOn);
    ASSERT_TRUE(s.Create());
    EXPECT_EQ(s.current, &s.front);
    EXPECT_EQ(s.front.Width(), 800);
    EXPECT_EQ(s.front.Height(), 600);
    // The pitch is in bytes: 800 pixels of 4 bytes. The negative height below is the bitmap header
    // convention for rows stored from the top down.
    EXPECT_EQ(s.front.Pitch(), 3200);
    EXPECT_EQ(s.front.Info().height, -600);
    EXPECT_TRUE(s.front.VectorPath());
    EXPECT_EQ(reinterpret_cast<uintptr_t>(s.front.Bits()) % 8, 0u);
    *s.base.Pixel(5, 5) = 0xFFFFFFFF;
    // Moves current away from front first, so that the last check shows ClearAll putting it back.
    s.current = &s.base;
    s.ClearAll();
    EXPECT_EQ(*s.base.Pixel(5, 5), 0u);
    EXPECT_EQ(s.current, &s.front);
}

TEST(VirtualScreens, CopyRectClipsAgainstBothScreens) {
    Fixture f;
    // The source corners are inclusive, so 0 to 799 means 800 columns; the pixel compared next is
    // the last one of the last row.
    CopyRect(f.screens.front, f.screens.base, 0, 0, 799, 599, 0, 0);
    EXPECT_EQ(*f.screens.base.Pixel(799, 599), *f.screens.front.Pixel(799, 599));
    CBuffer small;
    small.Create(10, 10, &kOn);
    // Off the destination's edge: only the part inside is written (ASan would see the rest).
    CopyRect(f.screens.front, small, 100, 100, 199, 199, 5, 5);
    // Source (100, 100) lands on (5, 5), so destination (9, 9) comes from source (104, 104). The
    // pixel at (4, 4) lies just before the copied area and keeps its zero.
    EXPECT_EQ(*small.Pixel(9, 9), *f.screens.front.Pixel(104, 104));
    EXPECT_EQ(*small.Pixel(4, 4), 0u);
}

TEST(Presenting, ShowRectCutsToThePicture) {
    // x2 and y2 are inclusive while source holds a width and height. From -20 to 29, cutting 20
    // columns leaves 0 to 29, a width of 30, and the window position moves from -20 to 0 by the
    // same amount. The 11 by 11 area shown at (790, 595) has room for only 10 columns and 5 rows.
    struct Case {
        int x1, y1, x2, y2, wx, wy;
        Rect source;  // width 0: nothing shown
        int showX, showY;
    } cases[] = {
        {0, 0, 799, 599, 0, 0, {0, 0, 800, 600}, 0, 0},
        {0, 0, 800, 600, 0, 0, {0, 0, 800, 600}, 0, 0},     // never 801 wide
        {-20, -10, 29, 9, -20, -10, {0, 0, 30, 10}, 0, 0},  // negative corner cut on both sides
        {700, 500, 900, 700, 700, 500, {700, 500, 100, 100}, 700, 500},
        {10, 10, 20, 20, 790, 595, {10, 10, 10, 5}, 790, 595},  // cut by the window
        {900, 0, 950, 10, 0, 0, {0, 0, 0, 0}, 0, 0},            // wholly outside
        {10, 10, 9, 20, 0, 0, {0, 0, 0, 0}, 0, 0},              // zero width
    };
    for (const Case& c : cases) {
        // A new fixture for each case keeps earlier copies out of the recorder's list.
        Fixture f;
        f.screens.ShowRect(c.x1, c.y1, c.x2, c.y2, c.wx, c.wy);
        auto& shown = f.platform.videoRec->shown;
        if (c.source.width == 0) {
            EXPECT_TRUE(shown.empty()) << c.x1;
            continue;
        }
        // Must be an ASSERT: the lines below index the first copy, which would not exist in an
        // empty list.
        ASSERT_EQ(shown.size(), 1u) << c.x1;
        EXPECT_EQ(shown[0].source.x, c.source.x);
        EXPECT_EQ(shown[0].source.y, c.source.y);
        EXPECT_EQ(shown[0].source.width, c.source.width) << c.x1 << "," << c.x2;
        EXPECT_EQ(shown[0].source.height, c.source.height);
        EXPECT_EQ(shown[0].wx, c.showX);
        EXPECT_EQ(shown[0].wy, c.showY);
    }
}

TEST(Presenting, EachDisplayMethod) {
    {
        Fixture f;  // windowed: at once, unchanged
        // Here the arguments are the source corner, the window corner and a size, unlike the
        // inclusive corners of ShowRect. Five columns from 30 end at 34 and six rows from 40 end
        // at 45, so (35, 46) stays zero.
        f.screens.PresentRect(10, 20, 30, 40, 5, 6);
        EXPECT_EQ(f.Window(30, 40), *f.screens.front.Pixel(10, 20));
        EXPECT_EQ(f.Window(34, 45), *f.screens.front.Pixel(14, 25));
        EXPECT_EQ(f.Window(35, 46), 0u);
    }
    {
        Fixture f;  // API full screen under a menu bar of 20 rows
        f.screens.method = DisplayMethod::FullScreenApi;
        f.screens.menuHeight = 20;
        f.screens.PresentRect(0, 0, 0, 0, 800, 600);
        // The menu bar hides the picture's first 20 rows, so window row 0 shows picture row 20.
        // Picture row 599 ends up at 599 - 20 = 579, and window row 580 receives nothing.
        EXPECT_EQ(f.Window(0, 0), *f.screens.front.Pixel(0, 20));
        EXPECT_EQ(f.Window(5, 579), *f.screens.front.Pixel(5, 599));
        EXPECT_EQ(f.Window(5, 580), 0u);
    }
    {
        Fixture f;  // scaled: collected, shown once at the frame's present
        f.screens.method = DisplayMethod::FullScreenScaled;
        f.screens.PresentRect(10, 10, 10, 10, 5, 5);
        // Cut to the picture, this area is columns 0 to 49 and rows 590 to 599. Joined with
        // columns 10 to 14 and rows 10 to 14 it spans x 0 to 49 and y 10 to 599, hence 50 by 590.
        f.screens.PresentRect(-50, 590, -50, 590, 100, 100);
        EXPECT_TRUE(f.platform.videoRec->shown.empty());
        f.screens.PresentFrame();
        ASSERT_EQ(f.platform.videoRec->shown.size(), 1u);
        const auto& s = f.platform.videoRec->shown[0];
        EXPECT_EQ(s.source.x, 0);
        EXPECT_EQ(s.source.y, 10);
        EXPECT_EQ(s.source.width, 50);
        EXPECT_EQ(s.source.height, 590);
        EXPECT_EQ(f.platform.videoRec->frames, 1);
        f.screens.PresentFrame();  // nothing collected: the frame is drawn again, nothing copied
        EXPECT_EQ(f.platform.videoRec->shown.size(), 1u);
        EXPECT_EQ(f.platform.videoRec->frames, 2);
    }
}

TEST(Presenting, UBitBltPresentsTheUnionOnce) {
    Fixture f;
    {
        // The inner scope matters: the joined area is presented when blt is destroyed, so the
        // recorder is read only after the closing brace.
        CUBitBlt blt(f.screens);
        blt.Add(0, 0, 0, 0, 2, 2);
        blt.Add(8, 8, 8, 8, 2, 2);
    }
    ASSERT_EQ(f.platform.videoRec->shown.size(), 1u);
    // The union runs from 0 to 8 + 2 = 10 and takes in the gap between the two squares.
    EXPECT_EQ(f.platform.videoRec->shown[0].source.width, 10);
    { CUBitBlt unused(f.screens); }
    EXPECT_EQ(f.platform.videoRec->shown.size(), 1u);
}

TEST(ScaledPresenter, FitsA43PictureInsideTheDisplay) {
    struct Case {
        int w, h;
        Rect fit;
    } cases[] = {
        {1920, 1080, {240, 0, 1440, 1080}}, {1366, 768, {171, 0, 1024, 768}},
        {800, 600, {0, 0, 800, 600}},       {1080, 1920, {0, 555, 1080, 810}},  // narrower
        {1280, 1024, {0, 32, 1280, 960}},
    };
    // The shorter fit wins and the rest is split evenly. At 1366x768 the height allows 768 * 4 / 3
    // = 1024 columns, leaving (1366 - 1024) / 2 = 171 on the left. At 1080x1920 the width allows
    // 1080 * 3 / 4 = 810 rows, leaving (1920 - 810) / 2 = 555 above.
    for (const Case& c : cases) {
        const Rect r = ScaledFitRect(c.w, c.h);
        EXPECT_EQ(r.x, c.fit.x) << c.w << "x" << c.h;
        EXPECT_EQ(r.y, c.fit.y);
        EXPECT_EQ(r.width, c.fit.width);
        EXPECT_EQ(r.height, c.fit.height);
    }
    test::TestPlatform p;
    CD3DPresenter presenter(p);
    ASSERT_TRUE(presenter.Init(1920, 1080));
    EXPECT_TRUE(p.videoRec->scaled);
    EXPECT_EQ(p.videoRec->fit.x, 240);
    presenter.Release();
    EXPECT_FALSE(p.videoRec->scaled);
}

TEST(DisplayDevice, ModeListFilteredAndSorted) {
    test::TestPlatform p;
    // Dropped from this list are the repeated 1280x1024, the 16-bit 800x600, and the sizes below
    // 800 wide or 600 high: 640x480 and 600x800.
    p.videoRec->modes = {{1920, 1080, 32}, {1280, 1024, 32}, {1280, 1024, 32}, {800, 600, 16},
                         {640, 480, 32},   {1024, 768, 32},  {600, 800, 32},   {800, 600, 32},
                         {1280, 720, 32},  {1600, 1200, 32}};
    p.videoRec->refused = {{1600, 1200}};
    CDisplayDevice dev(p, nullptr);
    ASSERT_TRUE(dev.Init());
    // The order follows height, not width or area, which is why 1280x720 comes before 1024x768.
    const std::vector<std::pair<int, int>> want = {
        {800, 600}, {1280, 720}, {1024, 768}, {1280, 1024}, {1920, 1080}};
    ASSERT_EQ(dev.ModeCount(), static_cast<int>(want.size()));
    for (size_t i = 0; i < want.size(); ++i) {
        int w = 0, h = 0;
        ASSERT_TRUE(dev.GetMode(static_cast<int>(i), w, h));
        EXPECT_EQ(std::make_pair(w, h), want[i]);
    }
    EXPECT_EQ(dev.FindMode(1024, 768), 2);
    EXPECT_EQ(dev.FindMode(640, 480), -1);
    int w, h;
    EXPECT_FALSE(dev.GetMode(5, w, h));

    // With a last argument of 0 the call fails and no real change is recorded. The recorder leaves
    // test-only changes out of its list, so Init's probing does not disturb these counts.
    EXPECT_EQ(dev.SetDisplayResolution(800, 600, 0), -1);
    EXPECT_TRUE(p.videoRec->changes.empty());
    EXPECT_EQ(dev.SetDisplayResolution(800, 600, 1), 0);
    EXPECT_EQ(p.videoRec->changes.size(), 1u);
    EXPECT_EQ(dev.SetDisplayResolution(1600, 1200, 1), -1);
    // A size of 0 by 0 is a request to go back to the desktop's mode, and it succeeds through a
    // restore.
    EXPECT_EQ(dev.SetDisplayResolution(0, 0, 1), 0);
    EXPECT_EQ(p.videoRec->restores, 1);
}

TEST(DisplayDevice, MovieSurfaceCopiesBottomUpOrFallsBack) {
    Fixture f;
    CDisplayDevice dev(f.platform, &f.screens);
    ASSERT_TRUE(dev.CreateMovieSurface(4, 3));
    {
        // The surface is written under the device's lock, and the scope releases it before the
        // copies below.
        SectionLock lock(dev.Lock());
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x) *dev.MovieSurface().Pixel(x, y) = 100 + y * 10 + x;
    }
    std::vector<uint32_t> dest(800 * 600, 0);
    dev.CopyMovieSurface(dest.data(), 800, 600, 10, 20);
    // Screen row 20 (surface row 0) is destination row 600 - 1 - 20.
    EXPECT_EQ(dest[579 * 800 + 10], 100u);
    // Surface row 2 is screen row 22, so destination row 600 - 1 - 22 = 577; column 3 lands on 13
    // and holds 100 + 20 + 3 = 123.
    EXPECT_EQ(dest[577 * 800 + 13], 123u);
    EXPECT_TRUE(f.platform.videoRec->shown.empty());
    dev.CopyMovieSurface(dest.data(), 800, 600, 798, 0);  // would reach past 800: to the window
    ASSERT_EQ(f.platform.videoRec->shown.size(), 1u);
    EXPECT_EQ(f.Window(798, 0), 100u);
    // From x 798 only two of the four columns fit in the window, so 799 shows surface column 1 of
    // row 2, which is 121.
    EXPECT_EQ(f.Window(799, 2), 121u);
}

}  // namespace
}  // namespace qor
