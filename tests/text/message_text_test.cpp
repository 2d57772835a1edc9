// Message text: typing pace, line breaking, name labels, tags, waits, skipping, colours, backlog.
#include <algorithm>
#include <fstream>
#include <sstream>

#include "text/text_fixture.h"

namespace qor {
namespace {

using Cell = std::pair<int, int>;
using MessageText = testing::TextFixture;

TEST(MessageLayout, TypingPaceFollowsTheSpeedLevel) {
    struct Case {
        int level;
        std::vector<uint32_t> glyphTimes;  // ms after the statement
        uint32_t waitAtEnd;
    };
    for (const Case& c :
         {Case{0, {0, 90, 180, 270}, kWaitLineClick}, Case{1, {0, 45, 90, 135}, kWaitLineClick},
          Case{2, {0, 16, 32, 48}, kWaitLineClick}, Case{3, {0, 0, 0, 0}, kWaitLineClick},
          Case{4, {0, 1, 2, 3}, 0}}) {
        testing::TextRig r;
        r.text.State().speedLevel = c.level;
        const uint32_t start = r.clock.NowMs();
        r.text.TextStatement(Sjis("あいうえ"));
        std::vector<uint32_t> times;
        while (r.Typing() && r.clock.NowMs() - start < 2000) {
            const size_t before = r.host.shown.size();
            r.text.TypeText();
            if (r.host.shown.size() > before) {
                // One presented rectangle per pass: a pass that typed several glyphs on a row
                // shows their union.
                const int glyphs =
                    (r.host.shown.back().width - r.font.RowWidth()) / testing::TextRig::kPitchX + 1;
                for (int g = 0; g < glyphs; ++g) times.push_back(r.clock.NowMs() - start);
            }
            r.clock.Advance(1);
        }
        EXPECT_EQ(times, c.glyphTimes) << "level " << c.level;
        EXPECT_EQ(r.frame.waitState, c.waitAtEnd) << "level " << c.level;
    }
}

TEST(MessageLayout, LineBreakingHangsPunctuationAndSmallKanaAndMovesOpeningBrackets) {
    struct Case {
        const char* line;
        std::vector<Cell> cells;
    };
    const std::vector<Case> cases = {
        // "、" arriving on a full row hangs there; "あ" starts the next row.
        {"あいうえお、あ", {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {0, 1}}},
        {"あいうえおあ", {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {0, 1}}},
        // An opening bracket with one column left goes to the next row.
        {"あいうえ「あ", {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {0, 1}, {1, 1}}},
        {"あいう「あ", {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}},
        // Closing brackets hang; small kana hang unless punctuation follows them.
        {"あいうえお」", {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}}},
        {"あいうえおっあ", {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {0, 1}}},
        {"あいうえおっ。", {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {0, 1}, {1, 1}}},
        {"あいうえおー", {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}}},
        // A line break on a full row breaks once.
        {"あいうえお\\nあ", {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {0, 1}}},
        // After the last row the pen goes back to the first.
        {"あいうえおあいうえおあいうえおあ",
         {{0, 0},
          {1, 0},
          {2, 0},
          {3, 0},
          {4, 0},
          {0, 1},
          {1, 1},
          {2, 1},
          {3, 1},
          {4, 1},
          {0, 2},
          {1, 2},
          {2, 2},
          {3, 2},
          {4, 2},
          {0, 0}}},
    };
    for (const Case& c : cases) {
        testing::TextRig r;
        r.Say(c.line);
        EXPECT_EQ(r.Cells(), c.cells) << c.line;
    }
}

TEST_F(MessageText, NameLabelPutsTheTextOnTheSecondRowAndClearsAfterTheQuote) {
    host.strings["who"] = Sjis("花子");
    host.windows[0].state = 0;
    text.TextStatement(Sjis("[\\swho]「はい」"));
    EXPECT_EQ(host.events.front(), "draw window 0");  // a hidden window is shown first
    EXPECT_EQ(text.State().nameLabel, Sjis("花子"));
    host.namePlate = {kWinX, kWinY - 11, 90, 30};
    host.nameCell = {kWinX + kOriginX, kWinY + kOriginY, 60, 16};
    TypeAll();
    // The label on the first row, then the text from the second row
    // (the label is drawn in one pass, so its two glyphs show as one rectangle).
    EXPECT_EQ(Cells(), (std::vector<Cell>{{0, 0}, {0, 1}, {1, 1}, {2, 1}, {3, 1}}));
    EXPECT_TRUE(text.State().nameLabel.empty());  // the closing bracket ended the speech
    EXPECT_EQ(text.State().prepared, Sjis("[花子]「はい」"));
    // The plate came with the label and the name cell went under it: both were presented.
    EXPECT_EQ(std::vector<std::string>(host.events.begin() + 1, host.events.begin() + 3),
              (std::vector<std::string>{"name plate 0", "name cell 0 110,408"}));
    EXPECT_EQ(host.shown[0].x, kWinX);
    EXPECT_EQ(host.shown[0].y, kWinY - 11);
    EXPECT_GE(host.shown[0].width, 90);
    EXPECT_GE(host.shown[0].height, 11 + kOriginY + 16);
    // The name stays shown (with its plate) until the page is cleared; the next label on the
    // same page gets a fresh cell but no second plate.
    EXPECT_TRUE(text.State().nameShown);
    host.events.clear();
    frame.waitState = 0;
    Say("[太郎]「うん」");
    EXPECT_EQ(std::count(host.events.begin(), host.events.end(), "name plate 0"), 0);
    EXPECT_EQ(std::count(host.events.begin(), host.events.end(), "name cell 0 110,408"), 1);
    host.events.clear();
    text.ClearPage();
    EXPECT_FALSE(text.State().nameShown);
    EXPECT_EQ(host.events, (std::vector<std::string>{"hide plate 0", "clear 0"}));
}

TEST_F(MessageText, EndOfTextWaitsForAClickAndAnEmptyNextLineMakesItAPageWait) {
    Say("あい");
    EXPECT_EQ(frame.waitState, kWaitLineClick);
    EXPECT_EQ(host.events.back(), "click icon 46,8");  // at the pen behind the last glyph
    EXPECT_EQ(host.windows[0].penY, kOriginY + kPitchY);
    EXPECT_EQ(text.State().currentText, Sjis("あい") + "\\n");

    // The click clears the wait; the next text goes on on the same page, and its empty next
    // line ends the page.
    frame.waitState = 0;
    host.nextLineEmpty = true;
    host.playMode = 0;
    Say("う");
    EXPECT_EQ(text.State().prepared, Sjis("う") + "\\f");
    EXPECT_EQ(frame.waitState, kWaitPageClick);
    EXPECT_EQ(host.events.back(), "page icon 28,28");
    EXPECT_EQ(host.saveLoad, 1);  // typing held saving off; the page wait allows it again
    EXPECT_EQ(text.State().currentText, Sjis("あい") + "\\n" + Sjis("う") + "\\f");

    // In play mode 2 an empty line adds a blank row instead.
    host.playMode = 2;
    frame.waitState = 0;
    Say("え");
    EXPECT_EQ(text.State().prepared, Sjis("え"));
    const int penY = host.windows[0].penY;
    text.EmptyStatement();
    EXPECT_EQ(host.windows[0].penY, penY + kPitchY);
    EXPECT_EQ(text.State().backlog.back().text, "\\n");
}

TEST_F(MessageText, InlineTags) {
    host.strings["cv"] = "v_";
    host.strings["s1"] = Sjis("山");
    // Heart tags count as characters, inserted text does not; an unknown tag ends the line; the
    // voice name after \c is single-byte.
    text.TextStatement(Sjis("あ\\0\\ss1@cabc01い\\qう"));
    EXPECT_EQ(text.State().prepared, Sjis("あ") + "\\0" + Sjis("山") + "@cabc01" + Sjis("い"));
    EXPECT_EQ(text.State().pageChars, 3);
    TypeAll();
    EXPECT_EQ(host.voices, std::vector<std::string>{"v_abc01"});
    EXPECT_EQ(text.State().backlog.back().voice, "v_abc01");
    EXPECT_EQ(Cells().size(), 4u);

    // \p stops for a click in the middle and goes on after it.
    frame.waitState = 0;
    host.shown.clear();
    text.TextStatement(Sjis("か\\pき"));
    TypeAll();
    EXPECT_EQ(frame.waitState, kWaitLineClick);
    EXPECT_EQ(Cells().size(), 1u);
    frame.waitState = kWaitTyping;
    TypeAll();
    EXPECT_EQ(Cells().size(), 2u);
    EXPECT_EQ(frame.waitState, kWaitLineClick);

    // Without "cv" the voice tag stops the typing with a message.
    host.strings.erase("cv");
    frame.waitState = 0;
    Say("く\\cx1け");
    EXPECT_EQ(host.messages, std::vector<std::string>{Sjis("cvコマンドが未使用です。")});
    EXPECT_EQ(frame.waitState, 0u);

    // At the page-per-click speed voices are not played and the text does not wait at its end.
    host.strings["cv"] = "v_";
    text.State().speedLevel = 4;
    Say("こ\\cx2さ");
    EXPECT_EQ(host.voices.size(), 1u);
    EXPECT_EQ(frame.waitState, 0u);
}

TEST_F(MessageText, ContinueTagRunsOnAndTheNextTextStartsOnAClearedPageWithItsLabel) {
    Say("[太郎]あ\\iここは捨てられる");
    EXPECT_EQ(text.State().prepared, Sjis("[太郎]あ") + "\\i");
    EXPECT_EQ(frame.waitState, 0u);
    EXPECT_EQ(host.operation, 0);
    EXPECT_TRUE(text.State().continueFlag);

    host.events.clear();
    host.shown.clear();
    Say("い");
    EXPECT_EQ(host.events.front(), "clear 0");
    EXPECT_FALSE(text.State().continueFlag);
    // The label again on the first row, then the text on the second.
    EXPECT_EQ(Cells(), (std::vector<Cell>{{0, 0}, {0, 1}}));
}

TEST_F(MessageText, SkippingStopsAtUnreadTextAndPassesReadTextInOneFrame) {
    host.skipReadOnly = true;
    host.lineRead = true;
    frame.textAdvanceMode = kAdvanceSkipCtrl;
    text.TextStatement(Sjis("あいうえお"));
    text.TypeText();
    EXPECT_EQ(frame.waitState, 0u);  // the whole text and its end in one frame, no click
    EXPECT_EQ(text.State().readPos, text.State().prepared.size());

    host.lineRead = false;
    host.shown.clear();
    frame.textAdvanceMode = kAdvanceSkipToChoice;
    text.TextStatement(Sjis("かきくけこ"));
    text.TypeText();
    EXPECT_EQ(frame.textAdvanceMode, kAdvanceNormal);
    EXPECT_EQ(host.skipToChoiceStops, 1);
    EXPECT_EQ(text.State().readPos, 2u);
    EXPECT_EQ(frame.waitState, kWaitTyping);

    // Skipping through a page end turns the page without waiting.
    host.lineRead = true;
    frame.waitState = 0;
    frame.textAdvanceMode = kAdvanceSkipCtrl;
    host.nextLineEmpty = true;
    text.TextStatement(Sjis("さ"));
    text.TypeText();
    EXPECT_EQ(frame.statementKind, kStatementPageTurn);
    text.PageTurn();
    EXPECT_EQ(frame.waitState, 0u);
    EXPECT_TRUE(text.State().currentText.empty());
    EXPECT_EQ(host.windows[0].penX, kOriginX);
    EXPECT_EQ(host.windows[0].penY, kOriginY);
}

TEST(MessageLayout, ReadTextIsColouredUnlessAChoiceIsShownAndShadowsGoUnderTheGlyph) {
    using testing::TextRig;
    // A full-ink pixel of the box glyph, blended onto black.
    auto blended = [](COLORREF c) {
        auto ch = [](int s) { return uint32_t((s * 255) >> 8); };
        return ch(RedOf(c)) << 16 | ch(GreenOf(c)) << 8 | ch(BlueOf(c));
    };
    const int gx = TextRig::kWinX + TextRig::kOriginX + 8,
              gy = TextRig::kWinY + TextRig::kOriginY + 8;
    struct Case {
        bool read, colouring, choice;
        COLORREF colour;
    };
    for (Case c : {Case{true, true, false, kReadTextColour}, Case{false, true, false, 0xFFFFFF},
                   Case{true, false, false, 0xFFFFFF}, Case{true, true, true, 0xFFFFFF}}) {
        TextRig r;
        r.host.lineRead = c.read;
        r.host.choiceShown = c.choice;
        r.host.readColouring = c.colouring;
        r.Say("あ");
        EXPECT_EQ(r.host.front[gy * 800 + gx], blended(c.colour))
            << c.read << c.colouring << c.choice;
    }
    EXPECT_EQ(blended(kReadTextColour), 0x9FE1CFu);  // red A0, green E2, blue D0

    TextRig r;
    r.text.Fnt(16, 0xFFFFFF, 3, 0x0000FF);
    EXPECT_EQ(r.text.State().shadowWord, 0x030000FFu);
    r.Say("あ");
    EXPECT_EQ(r.host.front[gy * 800 + gx], blended(0xFFFFFF));
    // The glyph's box ends 4 pixels right of and below that pixel; its shadow 3 further.
    EXPECT_EQ(r.host.front[(gy + 5) * 800 + gx + 5], blended(0x0000FF));
}

TEST_F(MessageText, FntKeepsTheShadowForOffsetZeroAndLimitsTallFonts) {
    text.Fnt(16, 0xFFFFFF, 2, 0x102030);
    text.Fnt(20, 0x00FF00, 0, 0x445566);
    EXPECT_EQ(text.State().shadowWord, 0x02102030u);
    EXPECT_EQ(text.State().fontSize, 20);
    EXPECT_EQ(text.State().glyphWidth, 21);
    EXPECT_EQ(screen.textColour, 0x00FF00u);

    text.Fnt(65, 0xFFFFFF, 0, 0);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(font.CellHeight(), 64);
}

TEST_F(MessageText, WindowSelectionByNumberAndVariablesTakesOverTheShownState) {
    host.windows[0].state = 1;
    host.windows[1].state = 2;
    host.contextInts["w"] = 0;
    host.scriptInts["w"] = 1;
    host.scriptInts["far"] = 7;
    struct Case {
        const char* line;
        int window;
    };
    for (Case c : {Case{">1", 1}, Case{">%w", 0}, Case{">w", 1}, Case{">far", 1}, Case{">9", 1},
                   Case{">0", 0}}) {
        text.SelectWindow(c.line);
        EXPECT_EQ(host.current, c.window) << c.line;
    }
    EXPECT_EQ(host.windows[1].state, 1);
}

TEST_F(MessageText, BacklogKeepsEveryStatementAndClrbacklogEmptiesItAndReturnsThePen) {
    host.playMode = 2;
    Say("あ");
    frame.waitState = 0;
    Say("[誰]い");
    ASSERT_EQ(text.State().backlog.size(), 2u);
    EXPECT_EQ(text.State().backlog[1].text, Sjis("[誰]い"));
    EXPECT_EQ(text.State().backlog[1].playMode, 2);
    EXPECT_EQ(text.State().backlogCounter, 2u);
    EXPECT_EQ(host.readMarks, 4);  // marked when prepared and when typed out

    text.ClearBacklog();
    EXPECT_TRUE(text.State().backlog.empty());
    EXPECT_EQ(text.State().backlogCounter, 0u);
    EXPECT_TRUE(text.State().currentText.empty());
    EXPECT_EQ(host.windows[0].penX, kOriginX);
    EXPECT_EQ(host.windows[0].penY, kOriginY);
    EXPECT_EQ(host.windows[0].row, 0);
}

TEST_F(MessageText, BacklogPageLaysEntriesOutRowByRowAndMarksTheHoveredVoice) {
    host.strings["cv"] = "v_";
    Say("[太郎]あい");
    frame.waitState = 0;
    Say("う\\cx1");
    frame.waitState = 0;
    host.nextLineEmpty = true;
    Say("え");  // closes the page
    frame.waitState = 0;
    host.nextLineEmpty = false;
    Say("お");
    TextWindow& bw = host.backlogWindow;
    bw.state = 1, bw.originX = 30, bw.originY = 24, bw.charsPerLine = 24, bw.lines = 20;
    bw.lineGap = 3;  // rows 19 apart, glyphs 17
    std::fill(host.front.begin(), host.front.end(), 0);

    EXPECT_EQ(text.DrawBacklogPage(0, 1), 2u);
    const auto& b = text.State().backlog;
    auto box = [](const BacklogEntry& e) {
        return std::vector<int>{e.place.x, e.place.y, e.place.Right(), e.place.Bottom()};
    };
    EXPECT_EQ(box(b[0]), (std::vector<int>{30, 24, 64, 59}));  // the name, then its text below
    EXPECT_EQ(box(b[1]), (std::vector<int>{30, 62, 47, 78}));
    EXPECT_EQ(box(b[2]), (std::vector<int>{30, 81, 47, 97}));
    auto px = [&](int x, int y) { return host.front[y * 800 + x]; };
    EXPECT_EQ(px(38, 51), 0xFEFEFEu);
    const COLORREF m = kBacklogMarkColour;
    EXPECT_EQ(px(38, 70), uint32_t((RedOf(m) * 255 >> 8) << 16 | (GreenOf(m) * 255 >> 8) << 8 |
                                   (BlueOf(m) * 255 >> 8)));
    EXPECT_EQ(px(38, 108), 0u);  // the next page is not drawn
    EXPECT_EQ(text.DrawBacklogPage(3, -1), 3u);
}

TEST_F(MessageText, OverlongTextsAreCutWithAMessage) {
    host.strings["big"] = std::string(33000, '\x82');
    for (size_t i = 1; i < host.strings["big"].size(); i += 2) host.strings["big"][i] = '\xA0';
    text.TextStatement("\\sbig\\sbig");
    EXPECT_LT(text.State().prepared.size(), kTextBufferBytes);
    ASSERT_EQ(host.messages.size(), 1u);

    // The page text stops growing at its bound too.
    host.messages.clear();
    text.State().speedLevel = 3;
    for (int i = 0; i < 3 && host.messages.empty(); ++i) {
        frame.waitState = 0;
        text.TextStatement("\\sbig");
        TypeAll(100000);
    }
    EXPECT_LT(text.State().currentText.size(), kTextBufferBytes);
    EXPECT_FALSE(host.messages.empty());
}

TEST_F(MessageText, AutoAdvanceDeadlineCountsCharactersAndHonoursTheMinimum) {
    host.waits = {50, 1, 0};
    const uint32_t now = clock.NowMs();
    text.TextStatement(Sjis("あいうえお"));
    EXPECT_EQ(text.State().autoDeadline, now + 5 * 50 + 1000);
    host.waits = {50, 1, 3};
    text.TextStatement(Sjis("あいうえお"));
    EXPECT_EQ(text.State().autoDeadline, now + 3000);

    TypeAll();
    EXPECT_FALSE(text.AutoAdvanceDue(false, false));
    EXPECT_TRUE(text.AutoAdvanceDue(false, true));
    clock.Advance(3000);
    EXPECT_FALSE(text.AutoAdvanceDue(true, false));  // a voice is still playing
    EXPECT_TRUE(text.AutoAdvanceDue(false, false));
    frame.textAdvanceMode = kAdvanceSkipCtrl;
    clock.Advance(5000);
    EXPECT_FALSE(text.AutoAdvanceDue(false, false));
}

TEST_F(MessageText, TraceShowsTheSpeakerAndTheTextWhenTypingStarts) {
    const std::string path = std::string(QOR_BINARY_DIR) + "/text_trace.txt";
    {
        platform::Trace file{clock, path};
        CMessageText t{host, frame, clock, file, font, screen};
        t.TextStatement(Sjis("[太郎]「やあ」\\n元気？"));
    }
    std::ifstream in(path);
    std::stringstream got;
    got << in.rdbuf();
    EXPECT_EQ(got.str(), "1000 text 太郎|「やあ」元気？\n");
}

TEST_F(MessageText, RedrawingThePageDrawsTheSameGlyphsInTheSamePlaces) {
    Say("[太郎]あいうえおかき");
    frame.waitState = 0;
    text.TextStatement(Sjis("くけ\\pこ"));
    TypeAll();  // stops at the click wait inside the text
    const std::vector<uint32_t> typed = host.front;
    const int penX = host.windows[0].penX, penY = host.windows[0].penY;
    std::fill(host.front.begin(), host.front.end(), 0);
    text.RedrawPage(false);
    EXPECT_EQ(host.front, typed);
    EXPECT_EQ(host.windows[0].penX, penX);
    EXPECT_EQ(host.windows[0].penY, penY);
    const size_t before = host.events.size();
    text.RedrawPage(true);
    ASSERT_GT(host.events.size(), before);
    EXPECT_EQ(host.events[before], "draw window 0");
}

TEST_F(MessageText, AWindowClearedByTheScriptIsNotDrawnAgain) {
    Say("[太郎]あいう");
    ASSERT_TRUE(text.State().nameShown);
    text.ForgetPage(1);  // another window: nothing changes
    EXPECT_TRUE(text.State().nameShown);
    text.ForgetPage(0);
    EXPECT_EQ(host.events.back(), "hide plate 0");
    EXPECT_FALSE(text.State().nameShown);
    std::fill(host.front.begin(), host.front.end(), 0);
    text.RedrawPage(false);
    EXPECT_TRUE(
        std::all_of(host.front.begin(), host.front.end(), [](uint32_t p) { return p == 0; }));
}

TEST_F(MessageText, RedrawingAfterTheTextEndedDrawsItOnce) {
    Say("あいう");
    ASSERT_EQ(frame.waitState, kWaitLineClick);
    const std::vector<uint32_t> typed = host.front;
    std::fill(host.front.begin(), host.front.end(), 0);
    text.RedrawPage(false);
    EXPECT_EQ(host.front, typed);
}

TEST_F(MessageText, AScenarioStartForgetsTheLabelThePageAndTheTyping) {
    text.TextStatement(Sjis("[太郎]「あいう\\i"));
    text.TypeText();  // the label and one glyph: still typing
    ASSERT_TRUE(text.State().nameShown);
    text.ResetForScenario();
    const TextState& s = text.State();
    EXPECT_TRUE(s.nameLabel.empty());
    EXPECT_FALSE(s.nameShown);
    EXPECT_EQ(s.bracketDepth, 0);
    EXPECT_FALSE(s.continueFlag);
    EXPECT_TRUE(s.currentText.empty());
    host.shown.clear();
    clock.Advance(100);
    text.TypeText();
    EXPECT_TRUE(host.shown.empty()) << "nothing left to type";
}

TEST_F(MessageText, PageClickAndTakenChoiceStartAFreshPage) {
    host.nextLineEmpty = true;
    Say("[太郎]あい");
    ASSERT_EQ(frame.waitState, kWaitPageClick);
    frame.stepFlag = 1;
    text.ClearPage();
    EXPECT_EQ(host.events.back(), "clear 0");
    EXPECT_EQ(host.windows[0].penX, kOriginX);
    EXPECT_EQ(host.windows[0].penY, kOriginY);
    EXPECT_EQ(host.windows[0].row, 0);
    EXPECT_TRUE(text.State().currentText.empty());
    EXPECT_TRUE(text.State().nameLabel.empty());
    EXPECT_EQ(frame.stepFlag, 0);

    host.playMode = 2;
    text.State().continueFlag = true;
    text.FinishChoice(Sjis("はい"));
    EXPECT_EQ(text.State().backlog.back().text, Sjis("はい") + "\\f");
    EXPECT_FALSE(text.State().continueFlag);
}

TEST_F(MessageText, ChoicesAreDrawnGreyAndTheHighlightMovesOverTheCell) {
    ChoiceTable table;
    table.count = 2;
    // Records are relative to the window at (100, 400).
    table.records[0] = {20, 10, 90, 20, 0, 0, Sjis("はい")};
    table.records[1] = {20, 30, 90, 20, 0, 0, Sjis("いいえ")};
    // A full-ink pixel: grey (0xC0 blended, a level or so either way by what lay under it) or
    // white.
    auto px = [&](int x, int y) {
        const uint32_t level = host.front[y * 800 + x] & 0xFF;
        return level >= 0xF0 ? 'w' : level >= 0xB0 && level <= 0xC8 ? 'g' : '?';
    };
    const char grey = 'g', white = 'w';
    text.DrawChoices(table);
    EXPECT_TRUE(host.events.empty());  // no highlight, no cell
    EXPECT_EQ(px(128, 418), grey);
    EXPECT_EQ(px(128, 438), grey);

    // The hover reaches the second choice, moves to the first, then leaves them both: each
    // choice is put back before it is drawn again, the highlighted one over the cell.
    struct Step {
        int highlighted;
        std::vector<int> redrawn;
        std::vector<std::string> events;
        char first, second;
    };
    for (const Step& step :
         {Step{1, {1}, {"restore 120,430", "cell 120,430"}, grey, white},
          Step{0, {1, 0}, {"restore 120,430", "restore 120,410", "cell 120,410"}, white, grey},
          Step{-1, {0}, {"restore 120,410"}, grey, grey}}) {
        host.events.clear();
        table.highlighted = step.highlighted;
        for (int i : step.redrawn) text.RedrawChoice(table, i);
        EXPECT_EQ(host.events, step.events) << step.highlighted;
        EXPECT_EQ(px(128, 418), step.first) << step.highlighted;
        EXPECT_EQ(px(128, 438), step.second) << step.highlighted;
    }

    // Drawing the block again (after the window was drawn anew) keeps the highlight on its cell.
    host.events.clear();
    table.highlighted = 1;
    text.DrawChoices(table);
    EXPECT_EQ(host.events, (std::vector<std::string>{"cell 120,430"}));
    EXPECT_EQ(px(128, 438), white);
}

}  // namespace
}  // namespace qor
