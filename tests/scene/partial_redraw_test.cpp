// The idle redraw that draws again only where animations move leaves every screen byte for byte
// as drawing the whole scene would, and draws everything again when the tables or the screens
// may have changed under it.
#include <cstring>

#include "scene/scene_fixture.h"

namespace qor::test {
namespace partial_redraw_test {

// A scene with the pieces an idle redraw draws: a full-colour background, alpha sprites of odd
// sizes at odd places (clipped at the left), an additive one, a stacked animation, a cell
// animation with random waits, a system sprite at the window opacity over the animation, a button
// and an additive gauge across the animated area, and a shown window.
struct Rig : SceneTest {
    using SceneTest::Run;
    using SceneTest::scene;
    using SceneTest::screens;
    using SceneTest::t;
    void TestBody() override {}
    uint32_t draws = 0;

    Rig() {
        host.random = [this] { return static_cast<int>(++draws * 37 % 200); };
        pictures["bg"] = MakePicture(kKindColour, 800, 600, [](int x, int y) {
            return 0xFF000000u | (uint32_t(x * 7 ^ y * 3) & 0xFFFFFF);
        });
        pictures["s1"] = MakePicture(kKindRunLength, 301, 400, [](int x, int y) {
            return uint32_t((x + y) & 0xFF) << 24 | 0x3060A0;
        });
        pictures["add"] = Solid(kKindRunLength, 121, 91, 0x80102030);
        pictures["anim"] = MakePicture(kKindAnimStacked, 157, 3 * 203, [](int x, int y) {
            return uint32_t((x * 5 + y) & 0xFF) << 24 | uint32_t(y / 203 + 1) * 0x402010;
        });
        Picture& a = pictures["anim"];
        a.height = 203;
        a.frameCount = 3;
        SetSequences(a, {{0, {0, 2, 1}}});
        pictures["cells"] = Cells();
        pictures["sys"] = Solid(kKindRunLength, 81, 80, 0xC0FFFFFF);
        pictures["btn"] = Solid(kKindRunLength, 60, 40, 0xA0FF0000);

        Run(cmd::spr, {7});
        Run(cmd::btn, {1});
        Run(cmd::gg, {1});
        Run(cmd::wnd, {1});
        Run(cmd::bgon, {"bg", 0, 0});
        Run(cmd::chon, {1, "s1", -13, 50, 0, 0});
        Run(cmd::chon, {2, "anim", 151, 101, 0, 0});
        Run(cmd::chon, {3, "add", 250, 181, 0, 0});
        Run(cmd::ch, {3, 5, kBlendAdd});
        Run(cmd::chon, {4, "cells", 401, 300, 0, 0});
        Run(cmd::chon, {6, "sys", 141, 90, 0, 0});
        Run(cmd::ch, {6, 4, kSpriteSystemOpacity});
        Run(cmd::btnset, {0, "btn", 171, 251, "", 0, 0});
        for (std::initializer_list<Arg> g : {std::initializer_list<Arg>{0, 1, 120, 261},
                                             {0, 2, 301, 15},
                                             {0, 4, 100},
                                             {0, 7, 60},
                                             {0, 3, 40},
                                             {0, 6, 0x40C040}})
            Run(cmd::gg, g);
        Run(cmd::ggon, {0, 0});
        Run(cmd::wnd, {0, 2, 20, 420});
        scene->Compose(true);
        t().windows[0].state = kWindowShown;
    }

    // A 40x40 base frame and a group of two 9x7 cells at (11, 13).
    static Picture Cells() {
        Picture p;
        p.kind = kKindAnimCells;
        p.width = p.height = 40;
        CellPicture base;
        base.width = base.height = 40;
        base.pixels = Bytes(std::vector<uint32_t>(1600, 0xFF204060u));
        p.cells.push_back(base);
        for (uint32_t c : {0xFFFF0000u, 0x8000FF00u}) {
            CellPicture f;
            f.x = 11;
            f.y = 13;
            f.width = 9;
            f.height = 7;
            f.pixels = Bytes(std::vector<uint32_t>(63, c));
            p.cells.push_back(f);
        }
        SetSequences(p, {{0, {0}}, {0, {1, 2}}});
        return p;
    }

    static bool Same(const CBuffer& a, const CBuffer& b) {
        for (int y = 0; y < a.Height(); ++y)
            if (std::memcmp(a.Row(y), b.Row(y), a.Width() * 4u) != 0) return false;
        return true;
    }
    // All three screens the redraw writes equal the other rig's.
    bool SameScreens(const Rig& o) const {
        return Same(screens.overlay, o.screens.overlay) && Same(screens.scene, o.screens.scene) &&
               Same(screens.front, o.screens.front);
    }
};

TEST(PartialRedraw, LeavesTheScreensAsTheWholeRedraw) {
    Rig part, whole;
    for (int i = 0; i < 12; ++i) {
        if (i == 4) {
            // Tables changed behind the scene's back: a still sprite moves.
            for (Rig* r : {&part, &whole}) r->t().sprites[1].y += 7;
        }
        if (i == 8) {
            // A command may have drawn anything: the next redraw draws everything.
            Fill(part.screens.scene, 700, 10, 50, 50, 0x123456);
            Fill(part.screens.overlay, 700, 10, 50, 50, 0x123456);
            for (Rig* r : {&part, &whole}) r->Run(cmd::ggon, {0, 0});
        }
        whole.scene->InvalidateComposition();
        ASSERT_TRUE(part.scene->IdleRedraw());
        ASSERT_TRUE(whole.scene->IdleRedraw());
        ASSERT_TRUE(part.SameScreens(whole)) << "redraw " << i;
    }
    // What is outside the animations is not drawn again; a foreign drawing says so.
    Fill(part.screens.scene, 700, 10, 50, 50, 0x123456);
    part.scene->IdleRedraw();
    whole.scene->InvalidateComposition();
    whole.scene->IdleRedraw();
    EXPECT_EQ(*part.screens.front.Pixel(720, 20) & 0xFFFFFF, 0x563412u);
    part.scene->InvalidateComposition();
    part.scene->IdleRedraw();
    whole.scene->InvalidateComposition();
    whole.scene->IdleRedraw();
    EXPECT_TRUE(part.SameScreens(whole));
}

}  // namespace partial_redraw_test
}  // namespace qor::test
