// Assignments, declarations, containers, "global", "debug" and the general value commands.
#include <gtest/gtest.h>

#include <set>

#include "script_fixture.h"

namespace {

using namespace qortest;

// Runs one statement per case in an engine where `t` is "ab", `i` is 10 and `s` and `f` are only
// declared, then checks the variable it targets and the message box, if one is due. A statement
// that is refused must leave the old value, as `%i==3` leaves 10, while a division by zero still
// stores a result: 1 for `/=`, 0 for `%=`.
TEST(Variables, StringAndIntegerAssignments) {
    struct Case {
        const char* statement;
        const char* var;
        const char* expect;  // "%d" for integers, the text for strings
        const char* box;
    };
    // Worked from `i` = 10: `` `= `` raises to a power (10 to the 3rd is 1000), `&=6` is 1010 &
    // 0110 = 2, `|=6` gives 14 and `^=6` gives 12. `~=0` stores the complement of the right side,
    // -1, and does not use the old value.
    const Case cases[] = {
        {"$s=\"x\"+$t+\"y\"", "s", "xaby", nullptr},
        {"$t+=\"z\"", "t", "abz", nullptr},
        {"$s-=\"q\"", "s", "", nullptr},
        {"%i=1+2*3", "i", "7", nullptr},
        {"%i+=5", "i", "15", nullptr},
        {"%i-=5", "i", "5", nullptr},
        {"%i*=3", "i", "30", nullptr},
        {"%i/=0", "i", "1", "ゼロ除算エラー|式の記述に誤りがあります。正しい値は返りません。"},
        {"%i%=0", "i", "0", "ゼロ除算エラー"},
        {"%i/=3", "i", "3", nullptr},
        {"%i%=3", "i", "1", nullptr},
        {"%i`=3", "i", "1000", nullptr},
        {"%i&=6", "i", "2", nullptr},
        {"%i|=6", "i", "14", nullptr},
        {"%i^=6", "i", "12", nullptr},
        {"%i~=0", "i", "-1", nullptr},
        {"%i==3", "i", "10", "QOR|不正なオペレータ【==】が指定されています。"},
        {"%s=1", "s", "", "デバッグ|変数 %s に整数は代入できません。"},
        {"$i=\"a\"", "i", "10", "デバッグ|変数 $i に文字列は代入できません。"},
        {"%q=1", "q", nullptr, "デバッグ|変数 %q は宣言されていません。"},
        {"%reg=5", "reg", "5", nullptr},
        {"!f=1", "f", "0", nullptr},
    };
    for (const Case& c : cases) {
        // A new fixture per case, because boxes accumulate and every expectation starts from the
        // same values.
        ScriptFixture f;
        f.Exec("var$s,$t,%i,!f");
        f.Var("t")->SetString("ab");
        f.Var("i")->SetInt(10);
        f.Exec(c.statement);
        // Null where the variable was never declared, so there is no value to look at.
        if (c.expect) {
            const qor::NamedValue* v = f.Var(c.var);
            ASSERT_NE(v, nullptr) << c.statement;
            // A float is cut to its whole part before the comparison. Strings are compared as raw
            // CP932 bytes, which works because the expected texts are ASCII.
            const std::string got = v->tag == qor::kTagInt ? std::to_string(v->i)
                                    : v->tag == qor::kTagFloat
                                        ? std::to_string(static_cast<int>(v->f))
                                        : v->s;
            EXPECT_EQ(got, c.expect) << c.statement;
        }
        // The message after `<<` is evaluated only on failure, so `boxes[0]` is not reached while
        // the list is empty.
        if (c.box)
            EXPECT_TRUE(f.HasBox(c.box)) << c.statement;
        else
            EXPECT_TRUE(f.boxes.empty()) << c.statement << ": " << f.boxes[0];
    }
}

TEST(Variables, DeclarationsKeepTheFirst) {
    ScriptFixture f;
    f.Exec("var%a");
    f.Exec("%a=5");
    // One statement yields both boxes: the redeclared `a` does not stop the list before `&b` is
    // examined.
    f.Exec("var%a,&b");
    EXPECT_TRUE(f.HasBox("デバッグ|変数 a が再宣言されました。"));
    EXPECT_TRUE(f.HasBox("デバッグ|変数&bの宣言に不正な識別子が使用されています。"));
    EXPECT_EQ(f.Var("a")->i, 5) << "the first declaration stays the one found";
    f.Exec("def名前\"花子\"");
    f.Exec("def数-3");  // digits would continue the name
    EXPECT_EQ(Utf8(f.Var(U("名前"))->s), "花子");
    ASSERT_NE(f.Var(U("数")), nullptr);
    EXPECT_EQ(f.Var(U("数"))->i, -3);
    f.Exec("def数-4");
    EXPECT_TRUE(f.HasBox("定数 数 が再宣言されているか、同じ名前の変数が存在します。"));
    // A name of 243 bytes is refused with a box and declares nothing.
    f.Exec("var%" + std::string(243, 'n'));
    EXPECT_TRUE(f.HasBox("変数名"));
    EXPECT_EQ(f.Var(std::string(243, 'n')), nullptr);
}

// `deque` and `pop` hand their value over in reg, with its type: the queue gives back 1, then
// "two", and the stack gives 3, 2, 1.
TEST(Variables, Containers) {
    ScriptFixture f;
    f.Exec("que(\"q\",1)");
    f.Exec("enque(\"q\",\"two\",3)");
    f.Exec("deque(\"q\")");
    EXPECT_EQ(f.engine->Reg().tag, qor::kTagInt);
    EXPECT_EQ(f.engine->Reg().i, 1);
    f.Exec("deque(\"q\")");
    EXPECT_EQ(f.engine->Reg().s, "two");
    f.Exec("stack(\"s\",1)");
    f.Exec("push(\"s\",2,3)");
    f.Exec("pop(\"s\")");
    EXPECT_EQ(f.engine->Reg().i, 3);
    f.Exec("pop(\"s\")");
    f.Exec("pop(\"s\")");
    EXPECT_EQ(f.engine->Reg().i, 1);
    f.Exec("pop(\"s\")");
    EXPECT_TRUE(f.HasBox("スタック変数 s は空です。"));
    EXPECT_EQ(f.engine->Reg().i, 1) << "an empty pop leaves reg";
    // The queue still holds its last value, 3, when it is declared again.
    f.Exec("que(\"q\",1)");
    EXPECT_TRUE(f.HasBox("キュー変数 q が再宣言されました。"));
    f.Exec("enque(\"none\",1)");
    EXPECT_TRUE(f.HasBox("キュー変数 none が宣言されていません。"));
    f.Exec("%q=1");
    EXPECT_TRUE(f.HasBox("変数 %q に整数は代入できません。")) << "a container is not assignable";
}

TEST(Variables, GlobalCommand) {
    ScriptFixture f;
    // As second argument -1 asks for the value without storing, and reg also answers -1 when the
    // global does not exist.
    f.Exec("global(%g,-1)");
    EXPECT_EQ(f.engine->Reg().i, -1);
    EXPECT_TRUE(f.engine->Globals().empty()) << "-1 only reads";
    f.Exec("global(%g,5)");
    EXPECT_EQ(f.engine->Reg().i, -1) << "a new global answers -1";
    f.Exec("global(%g,7)");
    EXPECT_EQ(f.engine->Reg().i, 5) << "a changed global answers its old value";
    f.Exec("global(%g,-1)");
    EXPECT_EQ(f.engine->Reg().i, 7);
    f.Exec("var$v");
    f.Var("v")->SetString("txt");
    f.Exec("global($name,$v)");
    f.Exec("global($name,-1)");
    // The global is stored under its name without the type sign, and holds the variable's text.
    EXPECT_EQ(f.engine->Globals().Find("name")->s, "txt");
    f.Exec("global(%x,%nope)");
    EXPECT_TRUE(f.HasBox("globalコマンドの引数変数が存在しません。"));
    // Without a type sign the box quotes the rest of the statement, closing bracket included.
    f.Exec("global(g,1)");
    EXPECT_TRUE(f.HasBox("グローバル変数g,1)の宣言に型識別子がありません。"));
    EXPECT_EQ(f.host.globalsSaved, 4);
}

// The fixture's constructor sets `dbg` to 1, which is why the first calls show boxes.
TEST(Variables, DebugNeedsDbg) {
    ScriptFixture f;
    f.Exec("var!x,$s");
    f.Var("x")->SetFloat(2.5f);
    f.Var("s")->SetString(U("あ"));
    f.Exec("debug(!x)");
    f.Exec("debug($s)");
    f.Exec("debug(%nope)");
    f.Exec("debug(\"hi\")");
    f.Exec("debug(-12)");
    f.Exec("que(\"c\",1)");
    f.Exec("debug(%c)");
    f.Var("dbg")->SetInt(0);
    f.Exec("debug(\"hidden\")");
    // Comparing the whole list also proves that "hidden" produced no box once `dbg` was 0.
    EXPECT_EQ(f.Debug(),
              (std::vector<std::string>{
                  "整数変数 x の値は 2.500000 です。", "文字列変数 s の値は あ です。",
                  "変数 nope は宣言されていません。", "hi", "-12", "c は表示できません。"}));
}

TEST(GeneralCommands, ValuesInReg) {
    struct Case {
        const char* statement;
        const char* reg;  // integer as decimal, or text (UTF-8)
    };
    // `max` and `min` answer the zero-based position of the first best argument, not its value: in
    // (3,7,7,1) the first 7 is at 1. `num` reads hex, `~` and full-width digits, stops at the
    // largest 32-bit integer and gives 0 for a non-string; `str` writes full-width digits.
    const Case cases[] = {
        {"max(3,7,7,1)", "1"},  {"min(4,2,2)", "1"},
        {"max()", "0"},         {"num(\"0x1F\")", "31"},
        {"num(\"~0\")", "-1"},  {"num(\"－１２\")", "-12"},
        {"num(5)", "0"},        {"num(\"99999999999\")", "2147483647"},
        {"str(-45)", "－４５"}, {"str(\"a\")", "０"},
    };
    for (const Case& c : cases) {
        ScriptFixture f;
        f.Exec(c.statement);
        const qor::NamedValue& r = f.engine->Reg();
        EXPECT_EQ(r.tag == qor::kTagInt ? std::to_string(r.i) : Utf8(r.s), c.reg) << c.statement;
    }
}

TEST(GeneralCommands, RandSwitchesAndWaits) {
    ScriptFixture f;
    // The upper bound is inclusive: `rand(3)` may answer 3.
    for (int i = 0; i < 50; ++i) {
        f.Exec("rand(3)");
        EXPECT_GE(f.engine->Reg().i, 0);
        EXPECT_LE(f.engine->Reg().i, 3);
    }
    // If equal seconds gave equal numbers, 50 quick calls would yield only a few distinct values.
    std::set<int> seen;
    for (int i = 0; i < 50; ++i) {
        f.Exec("rand(1000)");
        seen.insert(f.engine->Reg().i);
    }
    EXPECT_GT(seen.size(), 10u) << "calls in the same second differ";
    // A negative bound and a string are each refused. The exact list below also shows that the
    // hundred valid calls raised no box.
    f.Exec("rand(-1)");
    f.Exec("rand(\"a\")");
    EXPECT_EQ(f.Diagnostics(),
              (std::vector<std::string>{"デバッグ|randコマンドの引数が不正です。",
                                        "デバッグ|randコマンドの引数が不正です。"}));

    f.engine->playMode = 1;
    f.Exec("saveenable");
    EXPECT_EQ(f.engine->saveEnabled, 0) << "only in play mode 0";
    f.Exec("mode(0)");
    f.Exec("saveenable");
    f.Exec("loadenable");
    EXPECT_EQ(f.engine->saveEnabled + f.engine->loadEnabled, 2);

    // `Exec` runs no frame step, so the test sets the advance mode itself.
    f.frame.textAdvanceMode = qor::kAdvanceSkipCtrl;
    f.Exec("pause");
    EXPECT_EQ(f.frame.waitState, 0u) << "no pause while skipping";
    f.frame.textAdvanceMode = qor::kAdvanceNormal;
    f.Exec("pause");
    EXPECT_EQ(f.frame.waitState, qor::kWaitPause);
    // A repeat request would make `Frame` run another step at once, despite the pause.
    EXPECT_EQ(f.frame.stepRepeatRequest, 0);

    // A reference, so it follows each later caption change.
    const std::string& caption = f.host.caption;
    f.Exec("title(\"ゲーム\")");
    EXPECT_EQ(caption, "ゲーム");
    // 66 bytes plus the two of あ in CP932 make 68; the character is dropped whole, not halved.
    f.Exec("memo(\"" + std::string(66, 'm') + "あ\")");
    EXPECT_EQ(f.engine->memoText, std::string(66, 'm'))
        << "cut before a character that does not fit";
    // The caption joins the title set above with the shortened memo.
    EXPECT_EQ(caption, "ゲーム － " + std::string(66, 'm'));
}

}  // namespace
