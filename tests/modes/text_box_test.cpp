// The text entry box fed by the headless runner's input (text, compose, keys): kana arrive as
// CP932, what CP932 cannot hold is left out, the composition comes and goes, Tab, Enter and Alt
// leave the text alone and reach the window, Backspace and Delete take whole characters; and
// where the box lies in the window on every display shape.
#include "graphics/virtual_screen.h"
#include "input/child_edit_wnd.h"
#include "platform/text_codec.h"
#include "test_support.h"

namespace {

using namespace qortest;
using qor::Sjis;
using qor::platform::Msg;
namespace scan = qor::platform::scan;

// What one run left behind: the box's strings in CP932, as the box gives them, and the messages in
// the order they came out of the queue, each with its scan code.
struct Typed {
    std::string text, composition;
    std::vector<std::pair<Msg, uintptr_t>> messages;
};

// Without an input file the tests push into platform->input().typed themselves.
std::unique_ptr<qor::platform::Platform> Headless(const std::string& inputFile = {}) {
    qor::platform::RunOptions o;
    o.headless = true;
    o.inputFile = inputFile;
    return qor::platform::CreateHeadlessPlatform(o);
}

// The box shown with `before` in it (caret at its end), then the input lines applied at once.
Typed TypeInto(const std::string& beforeUtf8, const std::vector<std::string>& input) {
    // Locals die in reverse order, so the box goes before the platform it was built on, and the
    // platform before the folder that holds its input.
    TempDir dir;
    std::string lines;
    // "key tab" becomes "0 key tab". The same leading 0 on each line lets the single PumpEvents
    // call below deliver them together.
    for (const std::string& l : input) lines += "0 " + l + "\n";
    WriteFile(dir / "input.txt", lines);
    auto platform = Headless(dir / "input.txt");
    qor::CChildEditWnd box(*platform);
    // The order matters. Show empties the box and gives it the focus, so it has to come before
    // SetText and before the input is pumped; otherwise `before` would be wiped or the typing
    // dropped.
    box.Show(true, qor::kCommentBoxArea);
    box.SetText(Sjis(beforeUtf8));
    platform->video().PumpEvents(platform->input(), platform->queue());
    // PumpEvents only gathers the input; it is Update that edits the text and passes on the keys
    // the box does not use.
    box.Update();
    Typed t{box.Text(), box.Composition(), {}};
    while (auto m = platform->queue().Take()) t.messages.push_back({m->msg, m->wParam});
    return t;
}

TEST(TextBox, TypingTable) {
    struct Case {
        const char* what;
        std::string before;
        std::vector<std::string> input;
        std::string text, composition;  // UTF-8
        // Compared as a whole, so an empty list also claims that no key of the case reached the
        // window, Backspace, Delete, the arrow, Home and End included.
        std::vector<std::pair<Msg, uintptr_t>> messages;
    } cases[] = {
        {"kana arrive as CP932", "", {"text かなカナ漢字"}, "かなカナ漢字", "", {}},
        {"what CP932 cannot hold is left out", "", {"text a😀bé"}, "ab", "", {}},
        {"a typed space is text", "a", {"text  b"}, "a b", "", {}},
        {"a composition is not text yet", "a", {"compose にほ"}, "a", "にほ", {}},
        {"an empty composition ends composing", "a", {"compose にほ", "compose "}, "a", "", {}},
        {"the keys are the input method's while it composes",
         "ab",
         {"compose に", "key backspace"},
         "ab",
         "に",
         {}},
        {"Tab and Enter leave the text and reach the window",
         "abc",
         {"key tab", "key enter"},
         "abc",
         "",
         {{Msg::KeyDown, scan::kTab}, {Msg::KeyDown, scan::kEnter}}},
        {"Backspace removes a whole character",
         "あいb",
         {"key backspace", "key backspace"},
         "あ",
         "",
         {}},
        {"Delete removes the whole character after the caret",
         "あいう",
         {"key left", "key left", "key delete"},
         "あう",
         "",
         {}},
        {"text goes in at the caret", "あう", {"key left", "text い"}, "あいう", "", {}},
        {"Home and End move the caret",
         "bc",
         {"key home", "text a", "key end", "text d"},
         "abcd",
         "",
         {}},
    };
    for (const Case& c : cases) {
        // Kana are two bytes in CP932. "あいb" is five bytes: the first Backspace takes the b, the
        // second both bytes of い, and あ stays. In the Delete case two steps left from the end of
        // "あいう" stop after あ, so い goes.
        const Typed t = TypeInto(c.before, c.input);
        EXPECT_EQ(t.text, Sjis(c.text)) << c.what;
        EXPECT_EQ(t.composition, Sjis(c.composition)) << c.what;
        EXPECT_EQ(t.messages, c.messages) << c.what;
    }
}

TEST(TextBox, KeysTypedWithAltGoToTheWindowAsSystemKeys) {
    auto platform = Headless();
    qor::CChildEditWnd box(*platform);
    box.Show(true, {});
    // The one flag set here is what turns Enter into SysKeyDown; the same key from the input file
    // in the table above arrives as KeyDown.
    platform->input().typed.push_back({scan::kEnter, false, true, {}});
    box.Update();
    const auto m = platform->queue().Take();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->msg, Msg::SysKeyDown);
    EXPECT_EQ(m->wParam, scan::kEnter);
    EXPECT_EQ(box.Text(), "");
}

TEST(TextBox, OnlyWhatIsTypedWhileItHasTheFocusGoesIn) {
    auto platform = Headless();
    qor::CChildEditWnd box(*platform);
    // Queued before Show on purpose: the box must drop what was waiting when it gets the focus.
    platform->input().typed.push_back({0, false, false, "before"});
    box.Show(true, {});
    box.Update();
    EXPECT_EQ(box.Text(), "") << "typed before the box had the focus";
    box.SetText("kept");
    box.SelectAll();
    // The box stays visible here, so the focus alone decides whether typing goes in.
    box.SetFocus(false);
    platform->input().typed.push_back({0, false, false, "elsewhere"});
    box.Update();
    EXPECT_EQ(box.Text(), "kept");
    box.Show(false);
    box.Show(true, {});
    EXPECT_EQ(box.Text(), "") << "a box shown again is empty";
}

// The scaled numbers come from the unscaled 282, 276, 236, 20 with fractions dropped. On 1920x1080
// the picture is 1440x1080 at x 240, a scale of 1.8: 282 * 1.8 + 240 = 747.6 gives 747. On
// 1080x1920 it is 1080x810 at y 555, a scale of 1.35: 276 * 1.35 = 372.6 gives 372 below the top
// edge.
TEST(TextBox, TheBoxLiesOverTheSamePlaceOfThePictureOnEveryDisplay) {
    struct Case {
        const char* what;
        qor::PresenterArea area;
        qor::Rect expected;
    } cases[] = {
        {"the picture as it is", {false, {0, 0, 800, 600}}, {282, 276, 236, 20}},
        {"scaled on 1920x1080", {true, qor::ScaledFitRect(1920, 1080)}, {747, 496, 424, 36}},
        {"scaled on a display narrower than 4:3",
         {true, qor::ScaledFitRect(1080, 1920)},
         {380, 555 + 372, 318, 27}},
    };
    for (const Case& c : cases) {
        const qor::Rect r = qor::PictureAreaInWindow(qor::kCommentBoxArea, c.area);
        EXPECT_EQ(r, c.expected) << c.what;
        // The intersection equals r only when no part of r sticks out of the picture.
        EXPECT_TRUE(c.area.fit.Intersect(r) == r) << c.what << ": inside the picture";
    }
}

}  // namespace
