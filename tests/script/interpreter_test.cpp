// The interpreter: control flow within and across files, blocks, loops, macros, choices, waits
// and the faults that stop or skip a statement.
#include <gtest/gtest.h>

#include "script_fixture.h"
#include "test_support.h"

namespace {

using namespace qortest;
using Lines = std::vector<std::string>;

// One script with the exact debug output expected from it. The order of the lines counts, so a
// branch taken wrongly shows up as an extra, missing or misplaced line.
struct FlowCase {
    const char* name;
    const char* script;
    Lines debug;
};

TEST(Interpreter, ControlFlowInOneFile) {
    // In the nested loops, the inner one counts n once, then sets j to 9 and cont ends it, so
    // three outer rounds give n = 3. In the macro case inc2 adds 2 and inc adds 1. In the jsb case
    // "never" is missing because jp dropped the frame that ret would have used to return.
    const FlowCase cases[] = {
        {"if, elif, else with a nested if skipped whole",
         "::START\nvar%a\n%a=2\n^if(%a==1)\ndebug(1)\n^if(%a==2)\ndebug(\"inner\")\n^else\ndebug("
         "\"inner else\")\n"
         "^endi\n^elif(%a==2)\ndebug(2)\n^else\ndebug(3)\n^endi\ndebug(\"end\")\n^ret\n::END\n",
         {"2", "end"}},
        {"a false if runs its nested if's else only when reached",
         "::START\nvar%a\n^if(%a==0)\n^if(%a==1)\ndebug(1)\n^else\ndebug(\"ne\")\n^endi\n^"
         "else\ndebug(\"oe\")\n^endi\n^ret\n::END\n",
         {"ne"}},
        {"string switch: case-sensitive, no fall-through, df",
         "::START\nvar$s\n$s=\"B\"\n^sw($s)\n^case(\"b\")\ndebug(\"lower\")\n^case(\"B\")\ndebug("
         "\"upper\")\n"
         "^case(\"C\")\ndebug(\"c\")\n^df\ndebug(\"df\")\n^ends\ndebug(\"after\")\n^ret\n::END\n",
         {"upper", "after"}},
        {"integer switch without a match and without df",
         "::START\nvar%i\n%i=9\n^sw(%i)\n^case(1)\ndebug(1)\n^ends\n^sw(%i)\n^case(2)\ndebug(2)\n^"
         "df\ndebug(\"df\")\n^ends\n^ret\n::END\n",
         {"df"}},
        {"while with cont and brk; an enclosing loop keeps its frame",
         "::START\nvar%i,%j,%n\n^wh(%i<3)\n%i+=1\n%j=0\n^wh(%j<5)\n%j+=1\n^if(%j==2)\n%j=9\n^"
         "cont\n^endi\n%n+=1\n^endw\n^endw\n"
         "debug(%n)\n%i=0\n^wh(%i<10)\n%i+=1\n^if(%i==4)\n^brk\n^endi\n^endw\ndebug(%i)\n^ret\n::"
         "END\n",
         {"整数変数 n の値は 3 です。", "整数変数 i の値は 4 です。"}},
        {"a false while skips to its own endw, past later loops",
         "::START\nvar%i\n^wh(%i>0)\ndebug(\"in\")\n^endw\n^wh(%i<1)\n%i+=1\n^endw\ndebug(%i)\n^"
         "ret\n::END\n",
         {"整数変数 i の値は 1 です。"}},
        {"jsb and ret; jp drops the jsb frame so ret stops the script",
         "::START\n^jsb(sub)\ndebug(\"back\")\n^jsb(drop)\ndebug(\"never\")\n:sub\ndebug(\"sub\")"
         "\n^ret\n:drop\n^jp(there)\n"
         ":there\ndebug(\"there\")\n^ret\n::END\n",
         {"sub", "back", "there"}},
        {"go to a section of the same file",
         "::START\n^go(.B)\ndebug(\"skipped\")\n::B\ndebug(\"B\")\n^ret\n::END\n",
         {"B"}},
        {"for, do, untl and endf do nothing",
         "::START\n^for(1)\n^do\ndebug(1)\n^untl(0)\n^endf\n^ret\n::END\n",
         {"1"}},
        {"macros run their body and return; a macro may call a macro",
         "::START\nvar%a\n^macro(\"inc\")\n%a+=1\n^endm\n^macro(\"inc2\")\ninc\ninc\n^"
         "endm\ninc2\ninc\ndebug(%a)\n^ret\n::END\n",
         {"整数変数 a の値は 3 です。"}},
    };
    // A new fixture for each case, so variables, macros and frames left by one script cannot
    // affect the next.
    for (const FlowCase& c : cases) {
        ScriptFixture f;
        f.AddFile("START", c.script);
        f.Run();
        EXPECT_EQ(f.Debug(), c.debug) << c.name;
        EXPECT_TRUE(f.engine->Stopped()) << c.name;
        // Every script ends with a frameless ^ret: that one message and no other.
        ASSERT_EQ(f.Diagnostics().size(), 1u) << c.name << ": " << f.Diagnostics()[0];
        EXPECT_NE(f.Diagnostics()[0].find("^gsb / ^jsb のない ^ret"), std::string::npos) << c.name;
    }
}

// The output order traces the calls: ENTRY and the bare SUB, which begins at its START section,
// both return to the statement after the gsb. The missing file is reported and the caller carries
// on. The go to SUB.LAST does not come back, so the ret there finds no frame and ends the script
// inside SUB.
TEST(Interpreter, CallsAcrossFilesReturnToTheCaller) {
    ScriptFixture f;
    f.AddFile("START",
              "::START\nvar%n\n:blk\n^gsb(SUB.ENTRY)\ndebug(\"back\")\n^gsb(SUB)\ndebug(\"again\")"
              "\n^gsb(NONE)\n"
              "debug(\"fallbackreturned\")\n^wh(%n<1)\n%n+=1\n^go(SUB.LAST)\n^endw\n::END\n");
    f.AddFile("SUB",
              "::START\ndebug(\"substart\")\n^ret\n::ENTRY\n^macro(\"m\")\n%n+=1\n^endm\ndebug("
              "\"entry\")\n^ret\n"
              "::LAST\ndebug(\"last\")\n^ret\n::END\n");
    f.Run();
    EXPECT_EQ(f.Debug(), (Lines{"entry", "back", "substart", "again", "fallbackreturned", "last"}));
    EXPECT_TRUE(f.HasBox("エラー|「 NONE 」スクリプトファイルは存在しません。"));
    EXPECT_TRUE(f.HasBox("^gsb / ^jsb のない ^ret")) << "go inside the loop emptied the frames";
    EXPECT_EQ(f.engine->FileName(), "SUB");
}

// Separates faults that cost one statement from those that end the script. Most scripts stop in
// the end anyway through their final ret, so it is the debug output that tells the two apart: "1"
// after a bad jump means the script went on, while the if without endi stops before printing
// anything.
TEST(Interpreter, FaultsSkipTheStatementOrStop) {
    struct Case {
        const char* name;
        const char* script;
        Lines debug;
        const char* box;
        bool stops;
    };
    // The self-calling macro adds 1 before each further call and ends at 64, the depth at which
    // the call is refused. The refusal does not stop the script, so the levels above finish and
    // debug(%a) is still reached.
    const Case cases[] = {
        {"jp to a missing label",
         "::START\n^jp(nowhere)\ndebug(1)\n^ret\n::END\n",
         {"1"},
         "ジャンプ先のラベル nowhere は存在しません。",
         true},
        {"jsb to a missing label",
         "::START\n^jsb(nowhere)\ndebug(1)\n^ret\n::END\n",
         {"1"},
         "ジャンプ先のラベル nowhere は存在しません。",
         true},
        {"go to a missing section",
         "::START\n^go(.NOPE)\ndebug(1)\n^ret\n::END\n",
         {"1"},
         "ジャンプ先のラベル NOPE は存在しません。",
         true},
        {"a malformed go target",
         "::START\n^go(A-B)\ndebug(1)\n^ret\n::END\n",
         {"1"},
         "スクリプトエラー|^go のジャンプ先指定が間違っています。",
         true},
        {"running past the last line", "::START\ndebug(1)\n", {"1"}, "最後の行を越えて", true},
        {"an if without endi",
         "::START\nvar%a\n^if(%a==1)\ndebug(1)\n::END\n",
         {},
         "^if に対応する終わりが見つかりません",
         true},
        {"endw, cont and brk without a loop do nothing",
         "::START\n^endw\n^cont\n^brk\ndebug(1)\n^ret\n::END\n",
         {"1"},
         "^wh のない ^brk",
         true},
        {"an unknown command",
         "::START\nfoo(1)\ndebug(1)\n^ret\n::END\n",
         {"1"},
         "コマンドまたはマクロ foo は定義されていません。",
         true},
        {"a choice without a current window does not wait",
         "::START\n/はい/いいえ//\ndebug(1)\n^ret\n::END\n",
         {"1"},
         "名前ラベルを表示するカレントウィンドウが設定されていません。",
         true},
        {"a macro that calls itself is cut off",
         "::START\nvar%a\n^macro(\"r\")\n%a+=1\nr\n^endm\nr\ndebug(%a)\n^ret\n::END\n",
         {"整数変数 a の値は 64 です。"},
         "マクロ r の呼び出しが深すぎます。",
         true},
        {"a macro may not jump out of its body",
         "::START\n^macro(\"j\")\n^go(.B)\n^endm\nj\ndebug(1)\n^ret\n::B\n::END\n",
         {"1"},
         "マクロの中では ^go は使えません。",
         true},
    };
    // The box is searched for among those shown, because the final ret usually adds a message of
    // its own.
    for (const Case& c : cases) {
        ScriptFixture f;
        f.AddFile("START", c.script);
        f.Run();
        EXPECT_EQ(f.Debug(), c.debug) << c.name;
        EXPECT_TRUE(f.HasBox(c.box)) << c.name;
        EXPECT_EQ(f.engine->Stopped(), c.stops) << c.name;
    }
}

// A step gives up control after a limited number of statements even when the script never waits.
// Without that limit the first Frame would never return and the window would hang.
TEST(Interpreter, ALoopThatNeverWaitsStillLetsFramesPass) {
    ScriptFixture f;
    f.AddFile("START", "::START\nvar%a\n:top\n%a+=1\n^jp(top)\n::END\n");
    f.Run(3);
    EXPECT_FALSE(f.engine->Stopped());
    EXPECT_GT(f.Var("a")->i, 1000);
    // A round takes more than one statement, so three steps at the statement limit cannot bring
    // the counter past this bound.
    EXPECT_LE(f.Var("a")->i, 3 * qor::kMaxStatementsPerStep);
}

// On the virtual clock, time moves only when something moves it, so a frame that spent its budget
// has to add that time itself. Otherwise timed operations would stand still beside a busy script.
TEST(Interpreter, ScriptsThatNeverWaitEndEachFrameAndTheClockMovesOn) {
    std::vector<int> roundsInAFrame;
    for (const NamedScript& c : kScriptsThatNeverWait) {
        ScriptFixture f;
        f.AddFile("START", c.script);
        f.engine->StartScenario();
        f.Frame();  // the scenario start
        int rounds = 0;
        for (int n = 1; n <= 3; ++n) {
            const uint32_t before = f.platform->clock().NowMs();
            f.Frame();
            EXPECT_EQ(f.platform->clock().NowMs() - before, qor::kStepBudgetMs)
                << c.name << ": a frame that used its budget lasts the budget's time";
            // rounds is 0 before the first frame, so this also demands progress there and not only
            // from one frame to the next.
            EXPECT_GT(f.Var("a")->i, rounds) << c.name << ": the loop goes on in frame " << n;
            if (n == 1) roundsInAFrame.push_back(f.Var("a")->i);
            rounds = f.Var("a")->i;
        }
        EXPECT_FALSE(f.engine->Stopped()) << c.name;
        EXPECT_TRUE(f.boxes.empty()) << c.name;
    }
    // The go, which loads the file each time round, ends its frame after far fewer rounds than
    // the while loop.
    EXPECT_LT(roundsInAFrame[2] * 20, roundsInAFrame[0]);
}

// The loop is cut off in the middle several times, and the total shows that it resumes exactly
// where it stopped. One lost addition to j would give 239998, and one lost addition to i an extra
// round and 240002.
TEST(Interpreter, ALongRunThatNeverWaitsGoesOnInLaterFramesAndLosesNoStatement) {
    ScriptFixture f;
    f.AddFile("START",
              "::START\nvar%i,%j\n^wh(%i<120000)\n%i+=1\n%j+=2\n^endw\ndebug(%j)\n^ret\n::END\n");
    f.Run();
    EXPECT_EQ(f.Debug(), Lines{"整数変数 j の値は 240000 です。"});
    EXPECT_GE(f.platform->clock().NowMs(), 3 * qor::kStepBudgetMs) << "it took several frames";
}

// A platform whose clock is real, not virtual, and on which every statement takes a millisecond:
// each reading of the clock finds one more gone.
class SlowStatementsPlatform final : public qor::platform::Platform {
  public:
    // The clock is replaced before the trace is made, because the trace is given a reference to
    // it. In the other order the trace would refer to the clock that the assignment destroys.
    SlowStatementsPlatform() : Platform(HeadlessOptions()) {
        m_clock = std::make_unique<Clock>();
        m_trace = std::make_unique<qor::platform::Trace>(*m_clock, "");
    }

  private:
    struct Clock final : qor::platform::IClock {
        uint32_t now = 0;
        // Increments before returning, so the first reading is 1 and no two readings are equal.
        // How often the interpreter reads the clock thus decides how much time seems to pass.
        uint32_t NowMs() override { return ++now; }
        void SleepMs(uint32_t ms) override { now += ms; }
        // Waiting just adds the time and reports that the stop event did not come, so a test never
        // really blocks.
        bool WaitFor(qor::platform::StopEvent&, uint32_t ms) override {
            now += ms;
            return false;
        }
        // Makes the interpreter treat this as real time and measure its budget by reading the
        // clock.
        bool IsVirtual() const override { return false; }
    };
};

// The second frame must get some rounds done but not all 100.
TEST(Interpreter, OnTheRealClockAFrameEndsOnceItsStatementsTookTheBudget) {
    ScriptFixture f(std::make_unique<SlowStatementsPlatform>());
    f.AddFile("START",
              "::START\nvar%i,%j\n^wh(%i<100)\n%i+=1\n%j+=2\n^endw\ndebug(%j)\n^ret\n::END\n");
    f.engine->StartScenario();
    f.Frame();  // the scenario start
    f.Frame();
    EXPECT_GT(f.Var("i")->i, 0);
    // A round has at least three statements, the loop test and two additions, and each costs a
    // millisecond. A budget of B ms therefore allows about B / 3 rounds; the 1 covers a round that
    // has just begun.
    EXPECT_LE(f.Var("i")->i, static_cast<int>(qor::kStepBudgetMs) / 3 + 1)
        << "the frame ends after about a budget's worth of statements";
    // With enough further frames the loop completes, and 100 rounds of 2 give exactly 200, so
    // ending frames on time loses nothing.
    f.Steps(100);
    EXPECT_EQ(f.Debug(), Lines{"整数変数 j の値は 200 です。"});
}

// The same limit holds for calls to a label, to a section of the same file and to a section named
// with its file. Without it, a script calling itself would grow its frame list until memory ran
// out.
TEST(Interpreter, CallsNestedTooDeeplyStopTheScript) {
    const NamedScript cases[] = {
        {"jsb into itself", "::START\nvar%d\n:R\n%d+=1\n^jsb(R)\n::END\n"},
        {"gsb into its own section", "::START\nvar%d\n^go(.R)\n::R\n%d+=1\n^gsb(.R)\n::END\n"},
        {"gsb into its own file", "::START\nvar%d\n^go(.R)\n::R\n%d+=1\n^gsb(START.R)\n::END\n"},
    };
    for (const NamedScript& c : cases) {
        ScriptFixture f;
        f.AddFile("START", c.script);
        f.Run(3);
        EXPECT_TRUE(f.engine->Stopped()) << c.name;
        // The calls up to the depth were made; the one after them stopped the script.
        EXPECT_EQ(f.Var("d")->i, static_cast<int>(qor::kMaxCallDepth) + 1) << c.name;
        EXPECT_EQ(f.engine->Root().frames.size(), qor::kMaxCallDepth + 1) << c.name;
        EXPECT_EQ(f.Diagnostics(), Lines{"デバッグ|^gsb / ^jsb の呼び出しが深すぎます。\n        "
                                         "スクリプトの実行を終了します。"})
            << c.name;
    }

    // The counterpart: 1000 nested calls that do return, one for each value of d. The limit must
    // stay at 1000 or more for this script to run through.
    ScriptFixture deep;
    deep.AddFile("START",
                 "::START\nvar%d\n^jsb(down)\ndebug(%d)\n^ret\n:down\n%d+=1\n^if(%d<1000)\n^jsb("
                 "down)\n^endi\n^ret\n::END\n");
    deep.Run();
    EXPECT_EQ(deep.Debug(), Lines{"整数変数 d の値は 1000 です。"}) << "a deep call that returns";
    EXPECT_FALSE(deep.HasBox("深すぎます"));
}

// A wait is checked anew in each frame against the clock. At 60 ms it still holds; 50 ms later it
// is over, and the next statement runs in that same frame.
TEST(Interpreter, TimedWaitAndSkip) {
    ScriptFixture f;
    f.AddFile("START", "::START\nwait(100)\ndebug(\"done\")\n^ret\n::END\n");
    f.engine->StartScenario();
    auto step = [&] { f.Frame(); };
    step();
    // The first frame starts the scenario; this one reaches the wait.
    step();
    EXPECT_EQ(f.frame.waitState, qor::kWaitTimed);
    f.platform->clock().SleepMs(60);
    step();
    EXPECT_TRUE(f.Debug().empty());
    EXPECT_EQ(f.frame.stepFlag, 0) << "a running wait skips the next frame's step";
    f.platform->clock().SleepMs(50);
    step();
    EXPECT_EQ(f.Debug(), Lines{"done"});

    ScriptFixture g;
    g.AddFile("START", "::START\nwait(100000)\ndebug(\"skipped\")\n^ret\n::END\n");
    g.Run(3);
    // The wait is far too long to run out in three steps, so the output can only come from
    // skipping.
    g.frame.textAdvanceMode = qor::kAdvanceSkipCtrl;
    g.Steps(3);
    EXPECT_EQ(g.Debug(), Lines{"skipped"});
}

// Supplies fixed text metrics and counts the calls the interpreter makes to it. It is not a drawn
// window, so the choice layout can be checked with plain numbers.
class TestWindow : public qor::IChoiceWindow {
  public:
    // Returning true says that there is a current window; without one a choice is reported and
    // does not wait. From these values a glyph cell is 10 + 2 = 12 pixels wide, so three make a
    // row of 36, and a row is 20 + 4 = 24 high.
    bool CurrentWindow(qor::ChoiceMetrics& m) override {
        m.glyphWidth = 10;
        m.pitch = 2;
        m.charsPerRow = 3;
        m.glyphHeight = 20;
        m.lineSpacing = 4;
        m.textX = 100;
        m.textY = 200;
        return true;
    }
    void ShowIfHidden() override { ++shown; }
    void DrawChoices(const qor::ChoiceTable&) override { ++drawn; }
    void RedrawChoice(const qor::ChoiceTable&, int) override {}
    int shown = 0, drawn = 0;
};

// reg starts as a string here, so the test also shows that the answer replaces both its type and
// its value. The second choice block keeps the script waiting, and the ret after it is not
// reached.
TEST(Interpreter, ChoicesWaitAndAnswerInReg) {
    ScriptFixture f;
    TestWindow window;
    f.host.choiceWindow = &window;
    f.AddFile(
        "START",
        "::START\n$reg=\"text\"\n/はい/とても長い答え/いいえ//\ndebug(%reg)\n/x//\n^ret\n::END\n");
    f.frame.textAdvanceMode = qor::kAdvanceSkipToChoice;
    f.Run();
    EXPECT_EQ(f.frame.waitState, qor::kWaitChoice);
    EXPECT_EQ(f.frame.textAdvanceMode, qor::kAdvanceNormal) << "a choice ends skip-to-choice";
    const qor::ChoiceTable& t = f.engine->Choices();
    ASSERT_EQ(t.count, 3);
    // Nothing is highlighted until the player points at a choice.
    EXPECT_EQ(t.highlighted, -1);
    EXPECT_EQ(Utf8(t.records[1].text), "とても長い答え");
    EXPECT_EQ(window.shown, 1);
    EXPECT_EQ(window.drawn, 1);
    // Rows of 3 characters, 36 pixels wide and 24 high; the 7-character answer takes 3 rows and
    // pushes the next choice down.
    EXPECT_EQ(t.records[0].x, 100);
    EXPECT_EQ(t.records[0].width, 36);
    EXPECT_EQ(t.records[0].y, 200);
    EXPECT_EQ(t.records[1].y, 224);
    EXPECT_EQ(t.records[1].height, 72);
    // 7 characters at 3 to a row need 3 rows, 3 x 24 = 72, so the third choice starts at 224 + 72
    // = 296.
    EXPECT_EQ(t.records[2].y, 296);
    // An index outside the table leaves the wait as it is. Valid indices count from 0, so 1 below
    // is the second choice and is also the value reg receives.
    f.engine->SelectChoice(5);
    EXPECT_EQ(f.frame.waitState, qor::kWaitChoice) << "no such choice";
    f.engine->SelectChoice(1);
    EXPECT_EQ(f.frame.waitState, 0u);
    f.Steps(10);
    EXPECT_EQ(f.Debug(), Lines{"整数変数 reg の値は 1 です。"}) << "reg became an integer";

    ScriptFixture g;
    g.host.choiceWindow = &window;
    g.AddFile("START", "::START\n///\ndebug(1)\n^ret\n::END\n");
    g.Run();
    EXPECT_TRUE(g.HasBox("選択肢がありません。"));
    EXPECT_EQ(g.Debug(), Lines{"1"}) << "an empty choice block does not wait";
}

// Follows one script through its frames to see where each step ends. Commands without a registered
// handler, such as bgon here, still have their effect on the interpreter's own flags.
TEST(Interpreter, HandlersAndStepEnds) {
    ScriptFixture f;
    std::vector<int> seen;
    f.engine->Registry().Register(qor::cmd::wnd,
                                  [&](const qor::ArgumentSlots& a) { seen.push_back(a.Int(0)); });
    // Clearing stepRepeatRequest is how the host ends a step from inside the callback; the
    // statements after the text are left for the next frame.
    f.host.onText = [&] { f.frame.stepRepeatRequest = 0; };
    f.AddFile("START",
              "::START\nwnd(7)\nbgon(1)\nこんにちは\nspr(1)\nef(1)\ndebug(\"x\")\n^ret\n::END\n");
    f.engine->StartScenario();
    f.Frame();  // the scenario start step
    f.Frame();
    EXPECT_EQ(seen, std::vector<int>{7});
    EXPECT_EQ(f.host.texts, Lines{"こんにちは"}) << "a text statement ends the step";
    // The step stopped at the text, before spr and ef, so it was bgon that set the flag.
    EXPECT_EQ(f.engine->sceneFlags.scenePending, 1);
    f.Frame();
    EXPECT_EQ(f.engine->sceneFlags.scenePending, 0) << "ef clears it";
    EXPECT_TRUE(f.Debug().empty()) << "ef ended the step";
    // The debug statement right after ef needs one more frame, as ef gave up the rest of its step.
    f.Frame();
    EXPECT_EQ(f.Debug(), Lines{"x"});
}

TEST(Interpreter, ReadMarksFollowTheBlocks) {
    ScriptFixture f;
    f.AddFile("START", "::START\n:a\n%reg=1\n%reg=2\n%reg=3\n:b\n%reg=4\n^ret\n::END\n");
    f.Run();
    const qor::NamedValue* a = f.engine->ReadMarks().Find("START,START,a");
    const qor::NamedValue* b = f.engine->ReadMarks().Find("START,START,b");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->i, 6) << "the label line of b is still executed under a";
    EXPECT_EQ(b->i, 8);
}

// backtitle is called from inside a jsb to show that it drops the open frames as well as changing
// the file: the ret in TITLE finds nothing to return to, and the debug after backtitle never runs.
TEST(Interpreter, BackTitleLoadsTheTitleScript) {
    ScriptFixture f;

    f.AddFile("START", "::START\n^jsb(s)\n:s\nbacktitle\ndebug(\"no\")\n::END\n");
    f.AddFile("TITLE", "::START\ndebug(\"title\")\nglobal(%Mode01,-1)\ndebug(%reg)\n^ret\n::END\n");
    // The title script asks for this value through global with -1 and finds it in reg, so the 1 in
    // the expected output comes from here.
    f.engine->modeValue = 1;
    f.Run();
    EXPECT_EQ(f.Debug(), (Lines{"title", "整数変数 reg の値は 1 です。"}));
    EXPECT_EQ(f.host.backTitles, 1);
    EXPECT_EQ(f.host.readMarksSaved, 1);
    EXPECT_EQ(f.engine->FileName(), "TITLE");
    EXPECT_TRUE(f.HasBox("^gsb / ^jsb のない ^ret")) << "the title return emptied the frames";
}

}  // namespace
