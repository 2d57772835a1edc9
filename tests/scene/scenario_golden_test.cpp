// Scenes built by scenario scripts, run by the headless player and shot at set virtual times; each
// shot is compared with tests/golden/scene-run-NAME.png by its B, G, R bytes.
#include <cmath>
#include <fstream>

#include "golden_image.h"
#include "graphics/picture_writer.h"
#include "scene/drawing.h"
#include "test_support.h"

namespace {

using qortest::Argb;
using qortest::Draw;

namespace fs = std::filesystem;
using qor::RgbaImage;

// ASSERT_TRUE returns from this helper only: after an encoding error no file is written, and the
// caller goes on to its next picture with the failure recorded.
void WritePicture(const std::string& game, const std::string& name, const qor::EncodeResult& r) {
    ASSERT_TRUE(r.ok()) << name << ": " << r.error;
    fs::create_directories(game + "/grp");
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before another process opens it. Binary mode keeps 0x0A bytes unchanged on Windows.
    std::ofstream(game + "/grp/" + name + ".abm", std::ios::binary)
        .write(reinterpret_cast<const char*>(r.file.data()),
               static_cast<std::streamsize>(r.file.size()));
}

// The pictures the scenario scripts use.
void WritePictures(const std::string& game) {
    WritePicture(game, "bg", qor::EncodePicture(24, Draw(800, 600, [](int x, int y) {
                                                    return Argb(255, 40 + y / 5, 60 + x / 8,
                                                                150 - y / 6);
                                                })));
    // A figure 240 wide: an opaque body and soft sides.
    WritePicture(game, "fig",
                 qor::EncodePicture(32, Draw(240, 480, [](int x, int y) {
                                        // The distance from the middle as a share of half the
                                        // width. Columns 48 to 191 have c below 0.6 and are
                                        // opaque; column 47 has c = 72.5 / 120 and alpha 252, and
                                        // column 0 falls to 2.
                                        const double c = std::abs(x - 119.5) / 120.0;
                                        const int a =
                                            c < 0.6 ? 255 : static_cast<int>((1 - c) / 0.4 * 255);
                                        return Argb(a, 230 - y / 4, 180, 90 + x / 3);
                                    })));
    WritePicture(game, "frame", qor::EncodePicture(32, Draw(700, 150, [](int x, int y) {
                                                       const bool border =
                                                           x < 3 || y < 3 || x >= 697 || y >= 147;
                                                       return border ? Argb(255, 230, 220, 180)
                                                                     : Argb(170, 20, 30, 80);
                                                   })));
    // y / 40 * 80 divides first, so red changes in bands of 40 rows: 40, 120, 200.
    WritePicture(game, "btn", qor::EncodePicture(32, Draw(120, 120, [](int x, int y) {
                                                     return Argb(210, 40 + y / 40 * 80, 160,
                                                                 220 - x);
                                                 })));
    std::vector<RgbaImage> frames;
    // Frame k moves the bar k * 40 pixels to the right and adds 40 to its green for each step, so
    // a shot tells the frames apart.
    for (int k = 0; k < 4; ++k)
        frames.push_back(Draw(160, 40, [k](int x, int y) {
            const bool bar = x >= k * 40 && x < k * 40 + 40 && y >= 8 && y < 32;
            return bar ? Argb(255, 255, 80 + k * 40, 80) : Argb(255, 30, 30, 30);
        }));
    WritePicture(game, "anim", qor::EncodeAnimation(1, frames, {{0, {0, 1, 2, 3}}}));
}

struct Case {
    // Picks the script and the reference image and ends the test's name, so it must keep to
    // letters, digits and underscores, which GoogleTest accepts there.
    const char* name;
    int shotMs;
};

class SceneRun : public ::testing::TestWithParam<Case> {};

// The pictures, the window skin and the built script must all be in the game folder before the
// player starts; a failed script build ends the test first.
TEST_P(SceneRun, ShotMatchesItsReference) {
    const Case c = GetParam();
    qortest::TempDir dir;
    const std::string game = dir / "game";
    WritePictures(game);
    qortest::AddWindowSkin(game);
    fs::create_directories(game + "/txt");
    const std::string src =
        std::string(QOR_SOURCE_DIR) + "/tests/scene/scenarios/" + c.name + ".txt";
    ASSERT_EQ(qortest::RunCommand(qortest::QortoolBinary() + " script build " + src + " " + game +
                                  "/txt/START.TXT"),
              0);
    const std::string shot = dir / "shot.png";
    // The run lasts 100 ms longer than the shot needs: a shot at 500 ms goes with --until 600.
    ASSERT_EQ(
        qortest::RunCommand(qortest::QorBinary() + " --headless --until " +
                            std::to_string(c.shotMs + 100) + " --shot " + std::to_string(c.shotMs) +
                            ":" + shot + " --trace " + (dir / "trace.txt") + " " + game),
        0);
    // No message box: every command of the script was taken.
    for (const std::string& line : qortest::ReadLines(dir / "trace.txt"))
        EXPECT_EQ(line.find(" box "), std::string::npos) << line;
    // An unreadable shot ends the test here, because the comparison dereferences png.
    const auto png = qor::platform::ReadPng(shot);
    ASSERT_TRUE(png) << "no shot";
    EXPECT_TRUE(qortest::MatchesGolden(std::string("scene-run-") + c.name, png->pixels.data(),
                                       png->width, png->height, png->width));
}

INSTANTIATE_TEST_SUITE_P(Scenes, SceneRun,
                         ::testing::Values(Case{"cut", 500}, Case{"window", 1500}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
