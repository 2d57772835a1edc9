// The scene commands: table building, narrowing of fields, placement, gauges, buttons, messages.
#include "scene/scene_fixture.h"

namespace qor::test {
namespace {

// A keyword first becomes a column (left 200, centre 400, right 599), then the anchor takes off
// nothing for 0, half the width for 1 or the whole width for 2. Centre with anchor 1 and width 100
// gives 400 - 50 = 350; a plain 10 with anchor 2 and width 30 gives -20, so the result may lie off
// the screen.
TEST_F(SceneTest, ChonPlacesByKeywordAndAnchor) {
    struct Case {
        int x, anchor, width, expected;
    } cases[] = {
        {kPosRight, 2, 200, 399}, {kPosRight, 0, 200, 599}, {kPosCenter, 1, 100, 350},
        {kPosLeft, 1, 100, 150},  {kPosLeft, 0, 100, 200},  {10, 2, 30, -20},
        {123, 7, 40, 123},  // any other anchor is left
    };
    Run(cmd::spr, {3});
    for (const Case& c : cases) {
        pictures["a"] = Solid(kKindRunLength, c.width, 10, 0xFF112233);
        Run(cmd::ch, {1, 6, c.anchor});
        Run(cmd::chon, {1, "a", c.x, 7, 0, 0});
        EXPECT_EQ(t().sprites[1].x, c.expected) << c.x << " anchor " << c.anchor;
        EXPECT_EQ(t().sprites[1].y, 7);
        EXPECT_EQ(t().sprites[1].shownByChon, 1);
    }
    EXPECT_TRUE(boxes().empty());
}

// Number -1 addresses sprites 1 and up and leaves sprite 0 alone. Coordinates keep their low 16
// bits, while a class of 4 or a blend mode of -1 falls back to 0.
TEST_F(SceneTest, ChNarrowsAndAppliesToEverySpriteButTheBackground) {
    Run(cmd::spr, {3});
    Run(cmd::ch, {-1, 2, 10, 20});
    EXPECT_EQ(t().sprites[0].x, 0);
    EXPECT_EQ(t().sprites[1].x, 10);
    EXPECT_EQ(t().sprites[2].y, 20);
    Run(cmd::ch, {1, 2, 0x12345, -1});  // 16-bit fields
    EXPECT_EQ(t().sprites[1].x, 0x2345);
    EXPECT_EQ(t().sprites[1].y, -1);
    Run(cmd::ch, {1, 4, 3});
    EXPECT_EQ(t().sprites[1].spriteClass, 3);
    Run(cmd::ch, {1, 4, 4});
    EXPECT_EQ(t().sprites[1].spriteClass, 0);
    Run(cmd::ch, {2, 5, 2});
    EXPECT_EQ(t().sprites[2].blendMode, 2);
    Run(cmd::ch, {2, 5, -1});
    EXPECT_EQ(t().sprites[2].blendMode, 0);
    // Checked before the bad sprite number, so it shows that the fallbacks to 0 above raise no
    // message.
    EXPECT_TRUE(boxes().empty());
    // Three sprites are numbered 0 to 2, so 3 is the first number outside the table.
    Run(cmd::ch, {3, 2, 0, 0});
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0], "デバッグ|ch コマンドのスプライト指定が間違っています。");
}

// With class 3, set by sub-command 4, chon hides a sprite that was already showing instead of
// replacing its picture.
TEST_F(SceneTest, ChonOnAFixedSpriteHidesIt) {
    Run(cmd::spr, {2});
    pictures["a"] = Solid(kKindRunLength, 4, 4, 0xFF000000);
    Run(cmd::chon, {1, "a", 0, 0, 0, 0});
    ASSERT_TRUE(t().sprites[1].Shows());
    Run(cmd::ch, {1, 4, 3});
    Run(cmd::chon, {1, "a", 0, 0, 0, 0});
    EXPECT_FALSE(t().sprites[1].Shows());
    Run(cmd::chon, {1, 5, 0, 0, 0, 0});  // the class wins before the argument check
    EXPECT_TRUE(boxes().empty());
    // Back in class 0, the same call reaches the argument check, and the number 5 in place of a
    // picture name is reported.
    Run(cmd::ch, {1, 4, 0});
    Run(cmd::chon, {1, 5, 0, 0, 0, 0});
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0], "デバッグ|chonコマンドに不正な引数が渡されました。");
}

// Two sprites survive choff -1 for different reasons: sprite 0 by its number and sprite 3 by its
// class of 1. Sprites 1 and 2 have class 0 and go.
TEST_F(SceneTest, ChoffAllHidesOnlyNormalSprites) {
    Run(cmd::spr, {4});
    pictures["a"] = Solid(kKindRunLength, 4, 4, 0xFF000000);
    for (int i = 0; i < 4; ++i) Run(cmd::chon, {i, "a", 0, 0, 0, 0});
    Run(cmd::ch, {3, 4, 1});
    Run(cmd::choff, {-1});
    EXPECT_TRUE(t().sprites[0].Shows());
    EXPECT_FALSE(t().sprites[1].Shows());
    EXPECT_FALSE(t().sprites[2].Shows());
    EXPECT_TRUE(t().sprites[3].Shows());
}

TEST_F(SceneTest, GaugeValuesAndArguments) {
    Run(cmd::gg, {2});
    // Sub-command 8 sets the value as a percentage of the maximum from sub-command 4, so the
    // maximum comes first: 300 * 50 / 100 = 150, and 7 * 50 / 100 = 3.5 is cut to 3.
    Run(cmd::gg, {0, 4, 300});
    Run(cmd::gg, {0, 8, 50});
    EXPECT_EQ(t().gauges[0].value, 150);
    Run(cmd::gg, {0, 4, 7});
    Run(cmd::gg, {0, 8, 50});
    EXPECT_EQ(t().gauges[0].value, 3);
    Run(cmd::gg, {0, 8, -50});
    EXPECT_EQ(t().gauges[0].value, -3);  // toward zero
    Run(cmd::gg, {0, 6, 0x102030});
    EXPECT_EQ(t().gauges[0].red, 0x10);
    EXPECT_EQ(t().gauges[0].green, 0x20);
    EXPECT_EQ(t().gauges[0].blue, 0x30);
    Run(cmd::gg, {-1, 2, "x", 9});  // a string counts as 0
    EXPECT_EQ(t().gauges[0].x, 0);
    EXPECT_EQ(t().gauges[1].y, 9);
    // The mix is kept in a signed byte, so -300 wraps to -44 rather than stopping at -128.
    Run(cmd::gg, {0, 3, -300});
    EXPECT_EQ(t().gauges[0].mix, static_cast<int8_t>(-300));
    EXPECT_TRUE(boxes().empty());
    Run(cmd::gg, {2, 7, 1});
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0], "デバッグ|gg コマンドのゲージ番号指定が間違っています。");
}

// Three of these calls raise a message: ggon with no gauges, ggon with direction 9 and ggoff with
// number 3. Direction 2 is accepted without a message but leaves the gauge not shown, so a quiet
// ggon does not prove that a gauge is up.
TEST_F(SceneTest, GgonByDirectionAndTable) {
    Run(cmd::ggon, {0, 0});
    Run(cmd::gg, {1});
    Run(cmd::gg, {0, 5, 2});
    Run(cmd::ggon, {0, 0});
    EXPECT_FALSE(t().gauges[0].shown);
    Run(cmd::gg, {0, 5, 9});
    Run(cmd::ggon, {0, 0});
    Run(cmd::ggoff, {3});
    const std::vector<std::string> expected = {
        "デバッグ|gg コマンドのゲージ番号指定が間違っています。",
        "デバッグ|ゲージ番号0のゲージに設定された方向が不正です。",
        "デバッグ|ggoff コマンドのゲージ番号指定が間違っています。"};
    EXPECT_EQ(boxes(), expected);
}

// The bar over scene pixels of (100, 150, 200): B 100, G 150, R 200.
TEST_F(SceneTest, GaugeBarPainting) {
    // For a mix of 50, red is 200 + 16 * 50 / 100 = 208 (0xD0). For -50, red is 200 - 239 * 50 /
    // 100 = 81 (0x51), and blue is 100 - 103, which stops at 0.
    struct Case {
        int mix, maximum;
        uint32_t expected;  // at column 0 of the bar
    } cases[] = {
        {0, 10, 0x102030},    // the gauge colour (R 0x10, G 0x20, B 0x30)
        {50, 10, 0xD0A67C},   // min(255, c + colour x 50 / 100)
        {-50, 10, 0x512700},  // max(0, c - (255 - colour) x 50 / 100)
        {0, 0, 0xC89664},     // a maximum of 0 draws no bar
        {0, -4, 0xC89664},
    };
    Run(cmd::gg, {1});
    Run(cmd::gg, {0, 1, 40, 2});
    Run(cmd::gg, {0, 2, 10, 10});
    Run(cmd::gg, {0, 6, 0x102030});
    Run(cmd::gg, {0, 7, 5});
    for (const Case& c : cases) {
        // Each case needs fresh pixels, since a bar stays on the screen and the mixes start from
        // what lies under it. Fill takes blue in the high byte and At returns red there, so
        // 0x6496C8 reads back as 0xC89664.
        Fill(screens.scene, 0, 0, 800, 600, 0x6496C8);
        Run(cmd::gg, {0, 3, c.mix});
        Run(cmd::gg, {0, 4, c.maximum});
        Run(cmd::ggon, {0, 0});
        EXPECT_EQ(At(screens.scene, 10, 10), c.expected) << c.mix << "/" << c.maximum;
        EXPECT_EQ(At(screens.scene, 10, 11), c.expected);
        // 5 of 10 over 40 pixels: columns 10..29.
        EXPECT_EQ(At(screens.scene, 29, 10), c.expected);
        // The first column past the filled part and the first row below the bar's height of 2 must
        // keep the scene's colour.
        EXPECT_EQ(At(screens.scene, 30, 10), 0xC89664u);
        EXPECT_EQ(At(screens.scene, 10, 12), 0xC89664u);
    }
    EXPECT_TRUE(boxes().empty());
}

TEST_F(SceneTest, ButtonResetAndSet) {
    Run(cmd::btn, {3});
    pictures["b"] = Solid(kKindRunLength, 10, 30, 0xFF000000);
    Run(cmd::btnset, {1, "b", 5, 6, "OK", 1, 2});
    Button& b = t().buttons[1];
    EXPECT_EQ(b.frame, kButtonNormal);
    // The picture is 30 rows high and holds three frames of 10, stored as one less than their
    // count.
    EXPECT_EQ(b.framesMinus1, 2);
    EXPECT_EQ(b.FrameHeight(), 10);
    EXPECT_EQ(b.label, Sjis("OK"));
    // Set by hand to tell the two resets apart: resetting one button keeps the last click, while
    // resetting all with -1 clears it to -1.
    t().clickedButton = 2;
    Run(cmd::btnreset, {1});
    EXPECT_EQ(t().clickedButton, 2);
    EXPECT_FALSE(b.Shows());
    EXPECT_EQ(b.frame, kButtonHidden);
    EXPECT_TRUE(b.label.empty());
    Run(cmd::btnreset, {-1});
    EXPECT_EQ(t().clickedButton, -1);
    Run(cmd::btnreset, {-1});
    EXPECT_EQ(t().clickedButton, -1);
    EXPECT_TRUE(boxes().empty());

    // Bad arguments are reported one by one; a bad number becomes the button number.
    Run(cmd::btnset, {2, 7, "x", 4, 9, "y", "z"});
    // Compared with the valid call above, 7, "x", 9, "y" and "z" have the wrong type. Five
    // messages answer them, so one bad argument does not stop the checks of the others.
    const std::vector<std::string> expected = {
        "デバッグ|btnsetコマンドの第2引数に不正な値が渡されました。",
        "デバッグ|btnsetコマンドの第3引数に不正な値が渡されました。",
        "デバッグ|btnsetコマンドの第4引数に不正な値が渡されました。",
        "デバッグ|btnsetコマンドの第5引数に不正な値が渡されました。",
        "デバッグ|btnsetコマンドの第6引数に不正な値が渡されました。"};
    EXPECT_EQ(boxes(), expected);
    boxes().clear();
    // A digit in a string is not taken as a button number. In the btn call below, 5 is a button
    // number outside the table of three, not a new table size.
    Run(cmd::btnset, {"1", "b", 0, 0, "", 0, 0});
    Run(cmd::btnreset, {"1"});
    Run(cmd::btn, {5, 2, 0, 0});
    EXPECT_EQ(boxes(), (std::vector<std::string>{
                           "デバッグ|btnsetコマンドの第1引数に不正な値が渡されました。",
                           "デバッグ|btnresetコマンドに不正な値が渡されました。",
                           "デバッグ|btn コマンドのボタン番号指定が間違っています。"}));
}

TEST_F(SceneTest, WindowTableAndDecorations) {
    // A count of 0 is reported, yet a table of one window, switched off, is still built.
    Run(cmd::wnd, {0});
    ASSERT_EQ(t().windows.size(), 1u);
    EXPECT_EQ(t().currentWindow, 0);
    EXPECT_EQ(t().windows[0].state, kWindowOff);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0], "デバッグ|wnd 数指定に 0 以下は渡せません。");
    Run(cmd::wnd, {2, 3});  // 3 is no sub-command: a new table
    ASSERT_EQ(t().windows.size(), 2u);

    pictures["frame"] = Solid(kKindRunLength, 300, 80, 0xFF000000);
    pictures["icon"] = Solid(kKindRunLength, 16, 64, 0xFF000000);
    Run(cmd::wnd, {1, 1, 200, 100});
    Run(cmd::wnd, {1, 6, "frame", 4, 5});
    MessageWindow& w = t().windows[1];
    // Each side grows on its own: the 300x80 frame widens the 200x100 window to 300, but its 80
    // rows do not lower the height of 100.
    EXPECT_EQ(w.width, 300);  // grows to the frame picture
    EXPECT_EQ(w.height, 100);
    Run(cmd::wnd, {1, 4, 10, 12, 2, 1, 3, 20});
    EXPECT_EQ(w.penX, 10);
    EXPECT_EQ(w.penY, 12);
    EXPECT_EQ(w.charsPerLine, 20);
    Run(cmd::wnd, {1, 5, 1, 2, 3, 4, 0x112233});
    EXPECT_EQ(w.boxRed, 0x11);
    EXPECT_EQ(w.boxBlue, 0x33);
    EXPECT_EQ(w.boxOpacity, 70);
    Run(cmd::wnd, {1, 7, "icon", -1, 40});
    EXPECT_TRUE(w.clickFollows);
    // Icon frames are square and stacked, so 64 rows at a width of 16 make 4.
    EXPECT_EQ(w.clickIcon.IconFrames(), 4);
    // No icon picture: no frames, nothing divides by its width.
    Run(cmd::wnd, {1, 8, "missing"});
    EXPECT_EQ(w.pageIcon.IconFrames(), 0);
    Run(cmd::wnd, {1, 6, "", 0, 0});
    EXPECT_FALSE(w.frameObj.Shows());

    // "cls" returns the pen and tells the text layer which windows lost their page.
    w.penX = 99;
    // The pen was moved to 99 so that its return to the 10 set by sub-command 4 can be seen; -1
    // clears both windows.
    Run(cmd::cls, {-1});
    EXPECT_EQ(w.penX, 10);
    EXPECT_EQ(text.cleared, (std::vector<int>{0, 1}));
}

// The line count is the usable height over line gap plus font height. The counts fit 600 - 2 * 50
// = 500: 500 / 20 = 25 and 500 / 33 = 15. Sums of 0 and -4 give 0 lines.
TEST_F(SceneTest, BacklogLinesGuardTheirDivisor) {
    struct Case {
        int lineGap, fontHeight, lines;
    } cases[] = {{4, 16, 25}, {0, 0, 0}, {-16, 16, 0}, {-20, 16, 0}, {0, 33, 15}};
    Run(cmd::wbl, {1, 800, 600});
    for (const Case& c : cases) {
        // The font height comes from the text layer when the command runs, so it is set first.
        text.fontHeight = c.fontHeight;
        Run(cmd::wbl, {4, 10, 50, c.lineGap, 0, 30});
        EXPECT_EQ(t().backlog.window.lines, c.lines) << c.lineGap << "+" << c.fontHeight;
    }
    Run(cmd::wbl, {9, "missing", 7, 0, 0});  // button 7 is ignored
    // The loader was not asked for the picture: the button number is rejected before any load.
    EXPECT_EQ(missing, 0);
}

TEST_F(SceneTest, TooLongPictureNamesAreRefused) {
    Run(cmd::spr, {2});
    pictures["short"] = Solid(kKindRunLength, 4, 4, 0xFF000000);
    // The 16-letter name has a picture, so its refusal comes from the length and not from a failed
    // load. The sprite keeps its earlier name and size.
    pictures["abcdefghijklmnop"] = Solid(kKindRunLength, 8, 8, 0xFF000000);
    Run(cmd::chon, {1, "short", 0, 0, 0, 0});
    Run(cmd::chon, {1, "abcdefghijklmnop", 0, 0, 0, 0});
    EXPECT_EQ(t().sprites[1].name, "short");
    EXPECT_EQ(t().sprites[1].width, 4);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0], "デバッグ|画像名が長すぎます：abcdefghijklmnop");
}

TEST_F(SceneTest, FillColourIsBlueGreenRed) {
    Run(cmd::spr, {1});
    Run(cmd::fill, {0x10, 0x20, 0x30});
    // No sprite shows a picture, so the fill colour is what remains on both screens. Pixels are
    // read whole here, not through At, so the top byte must be 0 as well.
    scene->Compose(false);
    EXPECT_EQ(*screens.scene.Pixel(5, 5), 0x00302010u);  // bytes B 0x10, G 0x20, R 0x30
    EXPECT_EQ(*screens.overlay.Pixel(799, 599), 0x00302010u);
}

TEST_F(SceneTest, SnapshotOnlyForAnimatedSprites) {
    Run(cmd::spr, {2});
    pictures["still"] = Solid(kKindRunLength, 4, 4, 0xFF000000);
    pictures["anim"] = Animation(4, 4, {0xFF0000FF, 0xFF00FF00}, {{0, {0, 1}}});
    pictures["bg"] = Solid(kKindColour, 800, 600, 0xFF0000FF);
    // Fill has blue in the high byte, so this paints red. The base screen starts at 0, and any
    // copy of the scene into it will show.
    Fill(screens.scene, 0, 0, 800, 600, 0x0000FF);
    Run(cmd::chon, {1, "still", 0, 0, 0, 0});
    Run(cmd::choff, {1});
    EXPECT_EQ(At(screens.base, 0, 0), 0u);
    Run(cmd::chon, {1, "anim", 0, 0, 0, 0});
    Run(cmd::bgon, {"bg", 0, 0});
    EXPECT_EQ(At(screens.base, 0, 0), 0u);  // the background was not animated
    Run(cmd::choff, {-1});
    // Hiding the animated sprite copied the scene to the base. The red is what Fill painted, not
    // the blue of "bg", which has not been composed yet.
    EXPECT_EQ(At(screens.base, 0, 0), 0xFF0000u);
    Run(cmd::bgon, {7, 0, 0});
    Run(cmd::bgon, {"", 0, 0});
    EXPECT_EQ(boxes().front(), "デバッグ|bgonコマンドに不正な引数が渡されました。");
}

TEST_F(SceneTest, CgonRecordsTheSeenPicture) {
    Run(cmd::spr, {1});
    pictures["ev01"] = Solid(kKindColour, 800, 600, 0xFF000000);
    std::vector<std::string> seen;
    host.markCgSeen = [&](std::string_view n) { seen.emplace_back(n); };
    // Makes the fill colour nonzero, so that the check for 0 after cgon means something.
    Run(cmd::fill, {1, 2, 3});
    Run(cmd::bgon, {"ev01", 0, 0});
    EXPECT_TRUE(seen.empty());
    Run(cmd::cgon, {"ev01", 0, 0});
    EXPECT_EQ(seen, std::vector<std::string>{"ev01"});
    EXPECT_EQ(t().fillColour, 0u);
    EXPECT_EQ(t().sprites[0].background, 1);
    Run(cmd::cgon, {3});
    EXPECT_EQ(boxes().back(), "デバッグ|cgonコマンドに不正な引数が渡されました。");
}

TEST_F(SceneTest, ButtonWait) {
    int stops = 0;
    host.stopSkipping = [&] { ++stops; };
    Run(cmd::btnenable, {0});
    EXPECT_EQ(frame.waitState, kWaitButton);
    // Entering the button wait ends skipping exactly once.
    EXPECT_EQ(stops, 1);
    Run(cmd::btndisable, {});
    EXPECT_EQ(frame.waitState, 0u);
}

TEST_F(SceneTest, TableCountsThatWouldExhaustMemoryAreRefused) {
    Run(cmd::spr, {2});
    // The size is refused before the old table is replaced, so both sprites survive and one
    // message is shown.
    Run(cmd::spr, {1 << 30});
    EXPECT_EQ(t().sprites.size(), 2u);
    EXPECT_EQ(boxes().size(), 1u);
}

}  // namespace
}  // namespace qor::test
