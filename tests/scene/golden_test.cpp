// Golden images of composed scenes: picture files written by the encoder, read back by the real
// loader, built into scenes by the scene commands and compared with tests/golden/scene-*.png.
#include <cmath>
#include <fstream>

#include "golden_image.h"
#include "graphics/picture_loader.h"
#include "graphics/picture_writer.h"
#include "scene/drawing.h"
#include "scene/scene_fixture.h"
#include "test_support.h"

namespace qor::test {
namespace {

using qortest::Argb;
using qortest::Draw;

// A sky-to-ground gradient with a horizon line.
RgbaImage Background() {
    return Draw(800, 600, [](int x, int y) {
        if (y < 380) return Argb(255, 60 + y / 4, 110 + y / 5, 200 - y / 8);
        return Argb(255, 70 + (x / 40 % 2) * 12, 120 - (y - 380) / 6, 60);
    });
}

// A soft disc: opaque inside, an alpha ramp over its rim.
RgbaImage Disc(int size, int r, int g, int b) {
    return Draw(size, size, [=](int x, int y) {
        const double c = (size - 1) / 2.0, d = std::hypot(x - c, y - c);
        const int a = static_cast<int>((c - d) * 255 / 12);
        return a <= 0 ? 0u : Argb(a, r - int(d), g, b + int(d) / 2);
    });
}

// A translucent panel with an opaque border.
RgbaImage Panel(int w, int h) {
    return Draw(w, h, [=](int x, int y) {
        const bool border = x < 3 || y < 3 || x >= w - 3 || y >= h - 3;
        return border ? Argb(255, 230, 220, 180) : Argb(150, 20, 30, 70 + y / 2);
    });
}

class GoldenTest : public SceneTest {
  protected:
    GoldenTest() {
        res.OpenArchives(dir.str() + "/");
        loader = std::make_unique<PictureLoader>(platform, res, dir.str() + "/");
        host.loadPicture = [this](Picture& pic, std::string_view name, int mode, bool mono,
                                  bool expand8) {
            return loader->LoadPicture(pic, name, res.pictures, mode, mono, expand8) == 1;
        };
    }
    void Write(const std::string& name, const EncodeResult& r) {
        ASSERT_TRUE(r.ok()) << name << ": " << r.error;
        const std::string path = dir / ("grp/" + name + ".abm");
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(r.file.data()),
                   static_cast<std::streamsize>(r.file.size()));
    }
    ::testing::AssertionResult FrontMatches(const std::string& name) {
        return qortest::MatchesGolden("scene-" + name,
                                      reinterpret_cast<const uint32_t*>(screens.front.Bits()), 800,
                                      600, screens.front.Pitch() / 4);
    }

    qortest::TempDir dir;
    ResourceState res;
    std::unique_ptr<PictureLoader> loader;
};

// Every blend mode and picture kind, placed by the three anchors and position keywords.
TEST_F(GoldenTest, SpritesByKindBlendModeAndAnchor) {
    Write("bg", EncodePicture(24, Background()));
    Write("disc", EncodePicture(32, Disc(120, 250, 170, 60)));
    Write("pal", EncodePicture(-8, Draw(90, 90, [](int x, int y) {
              const int a = (x + y) * 255 / 178;
              return Argb(a, (x / 15 % 2) ? 240 : 40, 80, (y / 15 % 2) ? 220 : 30);
          })));
    Write("key", EncodePicture(8, Draw(60, 60, [](int x, int y) {
                                   return ((x / 10 + y / 10) % 2) ? Argb(255, 255, 255, 0)
                                                                  : Argb(255, 0, 0, 0);
                               })));
    Run(cmd::spr, {9});
    Run(cmd::bgon, {"bg", 0, 0});
    for (int mode = 0; mode < 4; ++mode) {
        Run(cmd::ch, {1 + mode, 5, mode});
        Run(cmd::chon, {1 + mode, "disc", 40 + mode * 150, 60, 0, 0});
    }
    Run(cmd::ch, {5, 6, 0});
    Run(cmd::ch, {6, 6, 1});
    Run(cmd::ch, {7, 6, 2});
    Run(cmd::chon, {5, "pal", kPosLeft, 300, 0, 0});
    Run(cmd::chon, {6, "disc", kPosCenter, 300, 0, 0});
    Run(cmd::chon, {7, "pal", kPosRight, 300, 0, 0});
    Run(cmd::chon, {8, "key", 700, 450, 0, 0});
    EXPECT_EQ(t().sprites[5].x, 200);
    EXPECT_EQ(t().sprites[6].x, 340);
    EXPECT_EQ(t().sprites[7].x, 509);
    scene->Compose(true);
    CopyRect(screens.scene, screens.front, 0, 0, 799, 599, 0, 0);
    EXPECT_TRUE(FrontMatches("sprites"));
    EXPECT_TRUE(boxes().empty());
}

// Gauges in each direction and mix, buttons with a hovered window button, a message window with
// its frame and the click icon, an animation part-way through its sequence.
TEST_F(GoldenTest, WindowButtonsGaugesAndAnimation) {
    Write("bg", EncodePicture(24, Background()));
    Write("frame", EncodePicture(32, Panel(700, 150)));
    // Four frames of an arrow that sinks as the icon counts down.
    Write("icon", EncodePicture(32, Draw(24, 96, [](int x, int y) {
                                    const int f = y / 24, yy = y % 24 - f * 2;
                                    const bool in =
                                        yy >= 4 && yy < 20 && std::abs(x - 12) <= (20 - yy) / 2;
                                    return in ? Argb(255, 255, 240, 120) : 0u;
                                })));
    // Three frames: normal, hover, pressed.
    Write("wbtn", EncodePicture(32, Draw(80, 90, [](int x, int y) {
                                    const int f = y / 30;
                                    const int shade[3] = {90, 200, 140};
                                    const bool edge =
                                        x < 2 || x >= 78 || y % 30 < 2 || y % 30 >= 28;
                                    return edge ? Argb(255, 255, 255, 255)
                                                : Argb(220, shade[f], shade[f], 60 + f * 60);
                                })));
    Write("btn", EncodePicture(32, Draw(120, 120, [](int x, int y) {
                                   const int f = y / 40;
                                   return Argb(200, 40 + f * 80, 160, 220 - x);
                               })));
    std::vector<RgbaImage> frames;
    for (int k = 0; k < 4; ++k)
        frames.push_back(Draw(160, 40, [k](int x, int y) {
            const bool bar = x >= k * 40 && x < k * 40 + 40 && y >= 8 && y < 32;
            return bar ? Argb(255, 255, 80 + k * 40, 80) : Argb(255, 30, 30, 30);
        }));
    Write("anim", EncodeAnimation(1, frames, {{0, {0, 1, 2, 3}}}));

    Run(cmd::spr, {3});
    Run(cmd::bgon, {"bg", 0, 0});
    Run(cmd::chon, {1, "anim", 600, 40, 0, 0});
    Run(cmd::btn, {2});
    Run(cmd::btnset, {0, "btn", 40, 40, "", 0, 0});
    Run(cmd::btnset, {1, "btn", 180, 40, "", 0, 0});
    Run(cmd::gg, {4});
    const int mixes[4] = {0, 60, -60, 0};
    for (int g = 0; g < 4; ++g) {
        Run(cmd::gg, {g, 1, 240, 14});
        Run(cmd::gg, {g, 2, 40, 150 + g * 30});
        Run(cmd::gg, {g, 4, 100});
        Run(cmd::gg, {g, 8, 25 + g * 20});
        Run(cmd::gg, {g, 3, mixes[g]});
        Run(cmd::gg, {g, 5, g == 3 ? 1 : 0});  // direction 1 draws nothing
        Run(cmd::gg, {g, 6, 0x40E080});
        Run(cmd::ggon, {g, 0});
    }
    Run(cmd::wnd, {1});
    Run(cmd::wnd, {0, 2, 50, 430});
    Run(cmd::wnd, {0, 6, "frame", 0, 0});
    Run(cmd::wnd, {0, 7, "icon", 660, 110});
    Run(cmd::wnd, {0, 9, "wbtn", "backlog", 420, 8, "", 0, 0});
    Run(cmd::wnd, {0, 9, "wbtn", "save", 510, 8, "", 0, 0});
    host.mousePosition = [] { return Point{480, 450}; };
    frame.textAdvanceMode = 4;  // the window appears at once
    Run(cmd::wndon, {0});
    frame.textAdvanceMode = 1;
    frame.waitState = kWaitLineClick;  // the click wait shows the click icon
    clock().SleepMs(kIconFrameMs);     // the icon one frame into its count
    // The fade's two compositions stepped the animation twice: the update shows its third frame.
    scene->Update();
    EXPECT_EQ(t().sprites[1].currentStep, 3);
    EXPECT_TRUE(FrontMatches("window"));
    EXPECT_TRUE(boxes().empty());
}

}  // namespace
}  // namespace qor::test
