// The window skin and the read colour through the whole player: the name plate and the name cell
// with a name label, the message cell under the hovered choice, the "readal" switch changing
// what read text looks like, and the messages of a game that lacks the skin.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/png_io.h"
#include "platform/text_codec.h"
#include "test_support.h"

namespace window_skin_test {

using qortest::WindowSkin;

// Window 0 at (20, 400), text origin (36, 24), rows 32 apart. The same line is shown three
// times (unread, read, read after "readal(0)"), then a name label with a click wait, then a
// choice block that the cursor hovers on its second choice.
constexpr const char* kScript = R"(::START
mode(1)
fnt(24,0xFFFFFF,0,0)
wnd(1)
wnd(0,SIZE,760,180)
wnd(0,POS,20,400)
wnd(0,TXT,36,24,8,1,5,26)
wndon(0)
^jsb(say)
^jsb(say)
readal(0)
^jsb(say)
[小春]「どうする？」
/はい/いいえ//
wait(100000)

:say
あいうえお\i
wait(1000)
^ret
::END
)";

struct SkinRun {
    qortest::TempDir dir;
    std::vector<std::string> trace;
    std::vector<std::optional<qor::platform::PngImage>> shots;

    SkinRun(bool withSkin, const std::vector<int>& shotMs) {
        const std::string game = dir / "game";
        qortest::WriteFile(dir / "start.txt", kScript);
        std::filesystem::create_directories(game + "/txt");
        EXPECT_EQ(qortest::RunCommand(qortest::QortoolBinary() + " script build " +
                                      (dir / "start.txt") + " " + game + "/txt/START.TXT"),
                  0);
        if (withSkin) qortest::AddWindowSkin(game);
        qortest::WriteFile(dir / "in.txt", "3400 click 300 300\n3700 move 300 530\n");
        std::string cmd = qortest::QorBinary() + " --headless --until 4200 --input " +
                          (dir / "in.txt") + " --trace " + (dir / "trace.txt");
        for (size_t i = 0; i < shotMs.size(); ++i)
            cmd += " --shot " + std::to_string(shotMs[i]) + ":" +
                   (dir / ("s" + std::to_string(i) + ".png"));
        EXPECT_EQ(qortest::RunCommand(cmd + " " + game), 0);
        trace = qortest::ReadLines(dir / "trace.txt");
        for (size_t i = 0; i < shotMs.size(); ++i)
            shots.push_back(qor::platform::ReadPng(dir / ("s" + std::to_string(i) + ".png")));
    }
};

uint32_t Rgb(const qor::platform::PngImage& png, int x, int y) {
    return png.pixels[size_t(y) * png.width + x] & 0xFFFFFF;
}

// Alpha blending at full alpha lands a level or so below the colour.
bool Near(uint32_t got, uint32_t argb) {
    for (int shift : {0, 8, 16})
        if (std::abs(int((got >> shift) & 0xFF) - int((argb >> shift) & 0xFF)) > 2) return false;
    return true;
}

// Some ink of the first text row is tinted the read colour's way (green well above red); white
// text on black has equal channels.
bool RowHasReadColour(const qor::platform::PngImage& png) {
    for (int y = 424; y < 448; ++y)
        for (int x = 56; x < 200; ++x) {
            const uint32_t c = Rgb(png, x, y);
            if (int((c >> 8) & 0xFF) - int((c >> 16) & 0xFF) > 30) return true;
        }
    return false;
}

TEST(WindowSkin, PlateCellsAndReadColourShowAsTheGameSetsThem) {
    SkinRun run(true, {600, 1600, 2600, 3300, 4000});
    for (const std::string& line : run.trace)
        EXPECT_EQ(line.find(" box "), std::string::npos) << line;
    for (const auto& shot : run.shots) ASSERT_TRUE(shot);
    const auto &unread = *run.shots[0], &read = *run.shots[1], &readOff = *run.shots[2];
    const auto &named = *run.shots[3], &choice = *run.shots[4];

    EXPECT_FALSE(RowHasReadColour(unread));
    EXPECT_TRUE(RowHasReadColour(read));
    EXPECT_FALSE(RowHasReadColour(readOff)) << "readal(0) turns the read colour off";

    // The plate stands 11 rows above the window (20, 400); the name cell lies at the text origin
    // (56, 424), beyond the two glyphs of the name.
    EXPECT_TRUE(Near(Rgb(named, 24, 392), WindowSkin::kPlate));
    EXPECT_EQ(Rgb(named, 56 + WindowSkin::kNameCellW - 4, 426), WindowSkin::kNameCell & 0xFFFFFF);
    EXPECT_FALSE(Near(Rgb(unread, 24, 392), WindowSkin::kPlate)) << "no plate without a name";

    // The choices sit on rows 2 and 3 (y 488 and 520); the hovered second one is over the
    // message cell, the first is not.
    EXPECT_EQ(Rgb(choice, 600, 535), WindowSkin::kChoiceCell & 0xFFFFFF);
    EXPECT_NE(Rgb(choice, 600, 503), WindowSkin::kChoiceCell & 0xFFFFFF);
}

TEST(WindowSkin, AGameWithoutTheSkinSaysSoAndPlaysOn) {
    SkinRun run(false, {3300});
    std::vector<std::string> boxes;
    bool named = false;
    for (const std::string& line : run.trace) {
        if (line.find(" box ") != std::string::npos)
            boxes.push_back(line.substr(line.find("box ")));
        named |= line.find("text 小春|") != std::string::npos;
    }
    EXPECT_EQ(boxes, (std::vector<std::string>{
                         "box メッセージ|名前ウインドウデータの読み込みに失敗しました。",
                         "box メッセージ|セルＢＭＰデータの読み込みに失敗しました。",
                         "box メッセージ|セルＢＭＰデータの読み込みに失敗しました。"}));
    EXPECT_TRUE(named);
    ASSERT_TRUE(run.shots[0]);
    EXPECT_FALSE(Near(Rgb(*run.shots[0], 24, 392), WindowSkin::kPlate));
}

}  // namespace window_skin_test
