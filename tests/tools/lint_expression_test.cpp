// qortool script lint, run as the program: the expressions, conditions and argument lists the
// engine reports when it runs a line, at the line's own number, and nothing that only a real run
// decides.
#include <gtest/gtest.h>

#include "test_support.h"

namespace {

using qortest::ReadFile;
using qortest::RunCommand;
using qortest::TempDir;
using qortest::WriteFile;

// Lints a script whose lines (ASCII, so the same in CP932) follow "::START" and a declaration of
// %x and $s, so that the first of them is line 3; gives the diagnostics and the exit code.
std::string Lint(const TempDir& dir, const std::string& lines, int& code) {
    const std::string script = dir / "T.TXT";
    std::string text = "::START\r\nvar%x,$s\r\n";
    for (size_t start = 0; start < lines.size();) {
        const size_t end = std::min(lines.find('\n', start), lines.size());
        text += lines.substr(start, end - start) + "\r\n";
        start = end + 1;
    }
    WriteFile(script, text + "::END\r\n");
    code =
        RunCommand(qortest::QortoolBinary() + " script lint " + script + " 2>" + (dir / "err.txt"));
    return ReadFile(dir / "err.txt");
}

TEST(LintExpressions, ReportsWhatTheEngineReportsAtItsLine) {
    const struct Case {
        const char* lines;
        const char* report;  // "LINE: CAPTION: TEXT"
        long reports = 1;
    } cases[] = {
        {"%x = 1 +* 2", "3: 文法エラー: 式の記述に誤りがあります。"},
        {"%x = (1 + 2", "3: 文法エラー: 閉じカッコが見つかりません。"},
        {"%x == 1", "3: QOR: 不正なオペレータ【==】が指定されています。"},
        {"$s = \"abc", "3: 文法エラー: 文字列を閉じる \" が見つかりません。"},
        // The string takes the ")" in, so the list is not closed either.
        {"wait(\"abc)", "3: 文法エラー: 文字列を閉じる \" が見つかりません。", 2},
        {"^if(%x==\n^endi", "3: 文法エラー: 式の記述に誤りがあります。"},
        {"^if(%x==1)\n^elif($s==\"a)\n^endi",
         "4: 文法エラー: 文字列を閉じる \" が見つかりません。"},
        {"\n^wh(%x<)\nwait(1)\n^endw", "4: 文法エラー: 式の記述に誤りがあります。"},
        {"^wh(%x+1)\nwait(1)\n^endw",
         "3: デバッグ: 数値の関係演算に使えない演算子が使用されています。"},
        {"^sw($x)\n^ends", "3: デバッグ: ^sw の変数 $x は宣言されていません。"},
        {"wait(1", "3: 文法エラー: 閉じカッコが見つかりません。"},
        {"$x = \"a\"", "3: デバッグ: 変数 $x に文字列は代入できません。"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        int code = 0;
        const std::string out = Lint(dir, c.lines, code);
        EXPECT_NE(out.find(dir / "T.TXT:" + c.report), std::string::npos) << c.lines << "\n" << out;
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), c.reports) << c.lines << "\n" << out;
        EXPECT_EQ(code, 1) << c.lines;
    }
}

TEST(LintExpressions, LeavesWhatOnlyARunDecides) {
    const char* const cases[] = {
        // Values lint never computes: the divisor is zero only because nothing assigned it.
        "%x = 5 / %x\n%x /= %x",
        // Variables another file or a command declares; "reg" of whatever type it was given.
        "%n += 1\n^if(%n == 1)\n^endi\n$cv = \"ko\"\n^sw($cv)\n^ends",
        "^if(%reg==0)\n^endi\n^wh($reg==\"a\")\nwait(1)\n^endw\n$reg = \"b\"\n%x = %reg + 1",
        // An assignment changes nothing that later lines are checked against: $s stays short.
        "$s = \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\"\n"
        "$s += $s\n$s += $s\n$s += $s\nwait($s)",
        // Well-formed lines of every kind checked.
        "%x = (1 + 2) * 3 ` 2\n$s = \"a\" + $s\n^if(%x>=!f)\n^elif($s!=\"b\")\n^endi\n^sw(%x)\n"
        "^ends\nwait(1,\"two\",%x)",
    };
    for (const char* lines : cases) {
        TempDir dir;
        int code = 0;
        EXPECT_EQ(Lint(dir, lines, code), "") << lines;
        EXPECT_EQ(code, 0) << lines;
    }
}

}  // namespace
