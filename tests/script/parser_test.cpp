// Argument lists, integer expressions and conditions.
#include <gtest/gtest.h>

#include <climits>

#include "script_fixture.h"

namespace {

using namespace qortest;

// Drives the engine's three parsers: ParseArguments, EvalIntExpr and EvalCondition. Each takes a
// pointer into the statement; the argument parser leaves its values in numbered slots read through
// Args(), while the other two return an integer. Variables have to be declared through Exec before
// Var can set them. The tables pair each input with its result and the expected message, because a
// faulty input still yields a defined value along with its report.
TEST(Arguments, LiteralsVariablesAndConstants) {
    ScriptFixture f;
    f.Exec("var%i,$s,!x");
    f.Var("i")->SetInt(42);
    f.Var("s")->SetString("txt");
    f.Var("x")->SetFloat(1.5f);
    // The sixth value opens with a single quote and closes with a double one, and must still be
    // read as b.
    const char* p = "(-5,~0,0x1F,0xFFFFFFFF,\"a\",'b\",%i,$s,!x,CENTER)rest";
    f.engine->ParseArguments(p);
    const auto& a = f.engine->Args();
    EXPECT_EQ(a.Int(0), -5);
    EXPECT_EQ(a.Int(1), -1);
    EXPECT_EQ(a.Int(2), 31);
    // A literal beyond the int range sticks at the maximum: 0xFFFFFFFF gives 2147483647 and not
    // -1, whereas ~0 above is a real complement and gives -1.
    EXPECT_EQ(a.Int(3), 2147483647);
    EXPECT_EQ(a.Str(4), "a");
    EXPECT_EQ(a.Str(5), "b");
    EXPECT_EQ(a.Int(6), 42);
    EXPECT_EQ(a.Str(7), "txt");
    EXPECT_EQ(a.Type(8), qor::kArgFloat);
    EXPECT_FLOAT_EQ(a.Float(8), 1.5f);
    // A named constant arrives as a plain integer.
    EXPECT_EQ(a.Int(9), 0xFFF1);
    EXPECT_TRUE(f.HasBox("パラメータが多すぎます。以降のパラメータは捨てられます。"))
        << "ten values still report";
    EXPECT_EQ(*p, 0) << "the rest of the statement is skipped";
}

TEST(Arguments, FaultsKeepWhatWasParsed) {
    // The last slot filled and its value; the slot after it stays empty.
    struct Case {
        const char* args;
        int lastSlot;
        int lastValue;
        const char* box;
    };
    // Faults differ in whether they end the list. An unknown constant does: in (1,CENTR,3) slot 0
    // is the last one filled. An unusable variable does not: it still takes slot 0, and the 2
    // after it lands in slot 1. Of eleven values the first ten are kept.
    const Case cases[] = {
        {"(1,2,3,4,5,6,7,8,9,10,11)", 9, 10, "パラメータが多すぎます"},
        {"(1,CENTR,3)", 0, 1, "名前付き定数 CENTR は定義されていません。"},
        {"(1,2", 1, 2, "閉じカッコが見つかりません。"},
        {"(%nope,2)", 1, 2, "引数リスト中の変数%nopeは宣言されていません。"},
        {"($dbg,2)", 1, 2, "引数リスト中の変数$dbgの型が不正です。"},
    };
    for (const Case& c : cases) {
        ScriptFixture f;
        // Keeps the start and length at hand for the bounds check on the moved pointer.
        const std::string text = c.args;
        const char* p = text.c_str();
        f.engine->ParseArguments(p);
        EXPECT_EQ(f.engine->Args().Int(c.lastSlot), c.lastValue) << c.args;
        // Type 0 marks an empty slot.
        EXPECT_EQ(f.engine->Args().Type(c.lastSlot + 1), 0) << c.args;
        EXPECT_TRUE(f.HasBox(c.box)) << c.args;
        EXPECT_LE(p, text.c_str() + text.size()) << "never past the end";
    }
}

TEST(Arguments, LongStringVariableIsCutAtACharacterBoundary) {
    ScriptFixture f;
    f.Exec("var$long");
    // 200 single bytes and 38 two-byte characters make 276 bytes, well over what an argument
    // holds. The even start puts the limit inside the 28th pair, so a cut by bytes alone would
    // split it.
    f.Var("long")->SetString(
        "a" + U(std::string(199, 'x')) +
        U("あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめもやゆよ"));
    const char* p = "($long)";
    f.engine->ParseArguments(p);
    const std::string_view s = f.engine->Args().Str(0);
    // 200 single bytes, then 27 whole pairs: the 28th would need bytes 255 and 256.
    EXPECT_EQ(s.size(), 254u);
    EXPECT_EQ(s, std::string_view(f.Var("long")->s).substr(0, 254));
    EXPECT_TRUE(f.HasBox("長すぎます"));
}

TEST(Expressions, IntegerArithmetic) {
    struct Case {
        const char* expr;
        int32_t value;
        // Null means that the expression must raise no message.
        const char* box;
    };
    // The edges are fixed results. Division truncates toward zero, so -7/2 is -3 and the remainder
    // -1. Sums wrap, but literals stick at the maximum before the sign applies: -2147483648 reads
    // 2147483647 and negates it to -2147483647. That is why the true minimum is written as
    // -2147483647-1; dividing it by -1, undefined in C++, must give INT_MIN. An undeclared
    // variable counts as 0, so %missing+1 is 1.
    const Case cases[] = {
        {"7/2", 3, nullptr},
        {"-7/2", -3, nullptr},
        {"-7%2", -1, nullptr},
        {"5/0", 1, "ゼロ除算エラー"},
        {"5%0", 0, "ゼロ除算エラー"},
        {"1+2*3", 7, nullptr},
        {"6-2-1", 3, nullptr},
        {"1|2+4", 7, nullptr},
        {"1+2&3", 3, nullptr},
        {"2`10", 1024, nullptr},
        {"2`-1", 0, nullptr},
        {"(1+2)*3", 9, nullptr},
        {"(-2147483647-1)/-1", INT_MIN, nullptr},
        {"(-2147483647-1)%-1", 0, nullptr},
        {"-2147483648", -2147483647, nullptr},
        {"2147483647+1", INT_MIN, nullptr},
        {"2`40", INT_MIN, nullptr},
        {"0`-1", INT_MIN, nullptr},
        {"%i*2", 84, nullptr},
        {"!x+1", 3, nullptr},
        {"(1+2", 3, "閉じカッコが見つかりません。"},
        {"abc", 0, "文法エラー"},
        {"%missing+1", 1, "変数 %missing は宣言されていません。"},
        {"99999999999", 2147483647, nullptr},
        {"~5", -6, nullptr},
    };
    for (const Case& c : cases) {
        ScriptFixture f;
        f.Exec("var%i,!x");
        f.Var("i")->SetInt(42);
        // The value 2.5 enters an integer expression as 2, so !x+1 gives 3.
        f.Var("x")->SetFloat(2.5f);
        const std::string text = c.expr;
        const char* p = text.c_str();
        EXPECT_EQ(f.engine->EvalIntExpr(p), c.value) << c.expr;
        EXPECT_LE(p, text.c_str() + text.size()) << c.expr;
        // The first box is read just when the assertion has failed, so the list is not empty then.
        if (c.box)
            EXPECT_TRUE(f.HasBox(c.box)) << c.expr;
        else
            EXPECT_TRUE(f.boxes.empty()) << c.expr << ": " << f.boxes[0];
    }
}

TEST(Expressions, Conditions) {
    struct Case {
        const char* cond;
        int value;
        const char* box;
    };
    // A closing parenthesis may follow or be absent. Floats compare unrounded here, unlike in
    // EvalIntExpr: with !x at 2.5, !x==2 is false and !x>2 is true. Strings compare by case and
    // reject <=. Faults mostly give 0, but an unclosed string is reported and still compared,
    // hence the 1 in the last row.
    const Case cases[] = {
        {"$a==\"ab\")", 1, nullptr},
        {"$a!=\"ab\")", 0, nullptr},
        {"$a<\"b\"", 1, nullptr},
        {"\"b\">$a", 1, nullptr},
        {"$a==\"AB\"", 0, nullptr},
        {"$a<=\"x\"", 0, "文字列の関係演算に使えない演算子が使用されています。"},
        {"%i==42)", 1, nullptr},
        {"%i<=41", 0, nullptr},
        {"%i>=-1", 1, nullptr},
        {"%i<100", 1, nullptr},
        {"!x==2", 0, nullptr},
        {"!x>2", 1, nullptr},
        {"%i+1", 0, "数値の関係演算に使えない演算子が使用されています。"},
        {"%i==", 0, "式の記述に誤りがあります。"},
        {"==42)", 0, "式の記述に誤りがあります。"},
        {"$a==\"ab", 1, "文字列を閉じる \" が見つかりません。"},
    };
    for (const Case& c : cases) {
        ScriptFixture f;
        f.Exec("var$a,%i,!x");
        f.Var("a")->SetString("ab");
        f.Var("i")->SetInt(42);
        f.Var("x")->SetFloat(2.5f);
        const std::string text = c.cond;
        const char* p = text.c_str();
        EXPECT_EQ(f.engine->EvalCondition(p), c.value) << c.cond;
        if (c.box)
            EXPECT_TRUE(f.HasBox(c.box)) << c.cond;
        else
            EXPECT_TRUE(f.boxes.empty()) << c.cond << ": " << f.boxes[0];
    }
}

}  // namespace
