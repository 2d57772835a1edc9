// Script loading: line normalisation, the tables, macros, and bad or oversized scripts.
#include <gtest/gtest.h>

#include "script_fixture.h"

namespace {

using namespace qortest;

// Feeds small scripts to a ScriptEngine and compares what loading leaves behind: the line table,
// the section and label tables, the macros and the reported messages. LinesOf reads the table back
// as UTF-8 and checks that the entries are named 1, 2, 3 and so on, which is why a lookup such as
// Find("2") means the second line. Play mode and file contents have to be set before the load
// call. A new fixture starts from empty tables and messages; two loads share one engine where the
// effect of the first on the second is being tested.
std::vector<std::string> LinesOf(qor::ScriptEngine& e) {
    std::vector<std::string> out;
    int n = 1;
    for (const qor::NamedValue& v : e.Lines()) {
        EXPECT_EQ(v.name, std::to_string(n++));
        out.push_back(Utf8(v.s));
    }
    return out;
}

struct NormCase {
    const char* name;
    const char* text;
    // The expected table in order: index 0 here is the entry named "1" in the engine.
    std::vector<std::string> lines;
    // Rows that leave this out run in mode 0, where a text line can take in the line after it.
    int playMode = 0;
};

TEST(Loader, NormalisesLines) {
    const NormCase cases[] = {
        {"comment lines take no number, blank lines do",
         "::START\n# note\n%a=1\n\n%b=2\n::END\n",
         {"::START", "%a=1", "", "%b=2", "::END"}},
        {"statements lose every blank, also in quotes; # cuts them",
         "::START\n  title( \"a b\" )  # c\ndebug(\"x#y\")\n::END\n",
         {"::START", "title(\"ab\")", "debug(\"x", "::END"}},
        {"a text joins the next line when it starts with a double-byte character",
         "::START\nこんにちは\n　世界\n::END\n",
         {"::START", "こんにちは\\n　世界", "::END"}},
        {"play mode 2 keeps the lines apart",
         "::START\nこんにちは\n　世界\n::END\n",
         {"::START", "こんにちは", "　世界", "::END"},
         2},
        {"a name label at the line end takes the next line as its text, in any play mode",
         "::START\n[太郎]\nやあ\n::END\n",
         {"::START", "[太郎]やあ", "::END"},
         2},
        {"inline tags: kept, dropped, and a colour run",
         "::START\n\\n改行\\hあ@cFF0000赤\n::END\n",
         {"::START", "\\n改行あ@cFF0000赤", "::END"}},
        {"an unknown first character gives an empty line and its line end a second",
         "::START\n*x\n%a=1\n::END\n",
         {"::START", "", "", "%a=1", "::END"}},
        {"a choice block runs across lines to //",
         "::START\n/はい\n/いいえ # no\n//rest\n%a=1\n::END\n",
         {"::START", "/はい/いいえ//", "%a=1", "::END"}},
        {"a window selection line is a statement",
         "::START\n> 1\n::END\n",
         {"::START", ">1", "::END"}},
        {"the table ends at ::END", "::START\n%a=1\n::END\n%b=2\n", {"::START", "%a=1", "::END"}},
        {"a text without ::END ends with the text", "::START\n%a=1", {"::START", "%a=1"}},
    };
    for (const NormCase& c : cases) {
        ScriptFixture f;
        // Joining happens during the load, so setting the mode afterwards would leave the table
        // unchanged.
        f.engine->playMode = c.playMode;
        f.engine->LoadScriptText(ScriptText(c.text), "T", "START");
        EXPECT_EQ(LinesOf(*f.engine), c.lines) << c.name;
        // Even the odd inputs here, such as a missing ::END or an unknown first character, must
        // load without a message. The box list may be empty although a diagnostic exists, hence
        // the check before its first element is read.
        EXPECT_TRUE(f.Diagnostics().empty())
            << c.name << ": " << (f.boxes.empty() ? "" : f.boxes[0]);
    }
}

TEST(Loader, MalformedTextIsReportedAndCut) {
    ScriptFixture f;
    f.engine->LoadScriptText(ScriptText("::START\nあa残り\n[名前\nいう\n::END\n"), "T", "START");
    const auto lines = LinesOf(*f.engine);
    // Stops the test before lines[1] could be read out of range. The exact count after the two bad
    // lines is left open.
    ASSERT_GE(lines.size(), 3u);
    // The cut comes after the offending single-byte character, so "a" stays in the line and the
    // rest of the text is dropped.
    EXPECT_EQ(lines[1], "あa");
    EXPECT_TRUE(f.HasBox("表示文字列が不正です。|あa"));
    EXPECT_TRUE(f.HasBox("デバッグ|名前表示指定が不正です。"));
}

TEST(Loader, TablesAndStartPosition) {
    ScriptFixture f;
    f.AddFile("A", "::START\n%a=1\n::SEC\n:one\n%a=2\n:two\n::OTHER\n:three\n::END\n");
    f.engine->LoadScript("A", "SEC");
    // Sections hold line numbers: ::START is 1, ::SEC is 3, ::OTHER is 7 and ::END, itself a
    // section, is 9.
    EXPECT_EQ(f.engine->Sections().Find("START")->i, 1);
    EXPECT_EQ(f.engine->Sections().Find("SEC")->i, 3);
    EXPECT_EQ(f.engine->Sections().Find("END")->i, 9);
    EXPECT_EQ(f.engine->Root().lineNo, 3) << "the position rests on the label line";
    // Only the labels of the section entered.
    ASSERT_EQ(f.engine->LocalLabels().size(), 2u);
    // Labels count in lines of the whole script, not from their section: ::SEC is 3, so :one is 4
    // and :two is 6. The label :three belongs to ::OTHER and must not appear.
    EXPECT_EQ(f.engine->LocalLabels().Find("one")->i, 4);
    EXPECT_EQ(f.engine->LocalLabels().Find("two")->i, 6);
}

TEST(Loader, MissingFileOrLabelRunsTheFallback) {
    ScriptFixture f;
    f.engine->LoadScript("NONE", "START");
    EXPECT_TRUE(f.HasBox("エラー|「 NONE 」スクリプトファイルは存在しません。"));
    EXPECT_EQ(LinesOf(*f.engine), (std::vector<std::string>{"::START", "^ret", "::END"}));

    ScriptFixture g;
    g.AddFile("A", "::START\n%a=1\n::END\n");
    // The file exists and is well formed, yet an unknown start label discards all of it: %a=1 is
    // gone and the same three fallback lines stand in its place.
    g.engine->LoadScript("A", "NOPE");
    EXPECT_TRUE(
        g.HasBox("エラー|「 NOPE 」ラベルは存在しません。\n「 A 」ファイルを無効化します。"));
    EXPECT_EQ(LinesOf(*g.engine), (std::vector<std::string>{"::START", "^ret", "::END"}));

    ScriptFixture h;
    // This 16-letter name is not in the fixture's files either, so the test also shows that a bad
    // name is reported as such and not as a missing file.
    h.engine->LoadScript("ABCDEFGHIJKLMNOP", "START");
    EXPECT_TRUE(h.HasBox("エラー|「 ABCDEFGHIJKLMNOP 」スクリプトファイル名が不正です。"));
}

TEST(Loader, SizeLimitsAndZeroBytes) {
    // A script of exactly the buffer size loads whole; one byte more is refused.
    std::string text = "::START\r\n%a=1\r\n::END\r\n";
    // The text is 9 + 6 + 7 = 22 bytes and spaces fill the rest. They follow ::END, where the
    // table stops, so they change the size but not the three lines.
    std::string exact = text + std::string(qor::kMaxScriptBytes - text.size(), ' ');
    ScriptFixture f;
    f.files["BIG"] = exact;
    f.engine->LoadScript("BIG", "START");
    EXPECT_TRUE(f.Diagnostics().empty());
    EXPECT_EQ(f.engine->Lines().size(), 3u);
    f.files["BIG"] = exact + " ";
    f.engine->LoadScript("BIG", "START");
    EXPECT_TRUE(f.HasBox("エラー|「 BIG 」スクリプトファイルが大きすぎます。"));
    EXPECT_EQ(Utf8(f.engine->Lines().Find("2")->s), "^ret");

    // A zero byte ends the text; nothing of an earlier, longer load survives.
    ScriptFixture g;
    // The length must be given, because a string built from the bare literal would stop at the
    // zero byte. It is 15 bytes before the zero, 1 for it and 13 after; changing the text means
    // changing the 29.
    g.files["Z"] = std::string("::START\r\n%a=1\r\n\0%b=2\r\n::END\r\n", 29);
    g.engine->LoadScript("Z", "START");
    EXPECT_EQ(LinesOf(*g.engine), (std::vector<std::string>{"::START", "%a=1"}));

    // A physical line longer than the line buffer is cut with a message.
    ScriptFixture h;
    // The long line has 70,003 bytes. It must exceed the line buffer while the whole script stays
    // within kMaxScriptBytes, or the load would be refused for its size instead.
    h.files["L"] = "::START\r\n%a=" + std::string(70000, '1') + "\r\n%b=2\r\n::END\r\n";
    h.engine->LoadScript("L", "START");
    EXPECT_TRUE(h.HasBox("デバッグ|1行が長すぎます"));
    EXPECT_EQ(h.engine->Lines().Find("2")->s.size(), qor::kLineBufferBytes - 1);
    // The cut-off remainder is dropped and not carried into a line of its own, so the next
    // physical line is still number 3.
    EXPECT_EQ(h.engine->Lines().Find("3")->s, "%b=2");
}

TEST(Loader, MacrosKeepLineNumbersAcrossReloads) {
    ScriptFixture f;
    f.AddFile("M", "::START\n^macro(\"twice\")\n%a+=1\n%a+=1\n^endm\n%b=1\n::END\n");
    f.engine->LoadScript("M", "START");
    const auto first = LinesOf(*f.engine);
    EXPECT_EQ(first, (std::vector<std::string>{"::START", "%b=1", "::END"}));
    ASSERT_NE(f.engine->Macros().Find("twice"), nullptr);
    EXPECT_EQ(f.engine->Macros().Find("twice")->list->size(), 3u) << "the body with its ^endm";
    f.engine->LoadScript("M", "START");
    EXPECT_EQ(LinesOf(*f.engine), first);
    EXPECT_TRUE(f.Diagnostics().empty()) << "reloading the same definition is not a second one";

    // A different body under a used name is reported; its body is still consumed.
    f.AddFile("N", "::START\n^macro(\"twice\")\n%a+=2\n^endm\n%c=1\n::END\n");
    // Macros outlive the script that defined them: the name from M is still taken when N loads on
    // the same engine.
    f.engine->LoadScript("N", "START");
    EXPECT_TRUE(f.HasBox("マクロ名設定エラー|マクロ名 twice は既に使用されています。"));
    EXPECT_EQ(LinesOf(*f.engine), (std::vector<std::string>{"::START", "%c=1", "::END"}));

    // A command name cannot be a macro name; its body is read as lines.
    ScriptFixture g;
    g.AddFile("K", "::START\n^macro(\"dummy\")\n%a=1\n^endm\n::END\n");
    g.engine->LoadScript("K", "START");
    EXPECT_TRUE(g.HasBox("マクロ名設定エラー|マクロ名にキーワード dummy は使用できません。"));
    // Unlike the duplicate name above, a keyword drops just the ^macro line, so the body and its
    // ^endm get numbers 2 to 4.
    EXPECT_EQ(LinesOf(*g.engine), (std::vector<std::string>{"::START", "%a=1", "^endm", "::END"}));

    // A body without ^endm stops at the end of the text and defines nothing.
    ScriptFixture h;
    h.AddFile("E", "::START\n^macro(\"open\")\n%a=1\n");
    h.engine->LoadScript("E", "START");
    EXPECT_TRUE(h.HasBox("^endm がありません"));
    EXPECT_EQ(h.engine->Macros().Find("open"), nullptr);
}

}  // namespace
