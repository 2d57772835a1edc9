// qortool script lint on loops that never wait: the loops it warns about, those it leaves alone,
// and no warning on the scripts of the demo and of the scenario suite.
#include <gtest/gtest.h>

#include <filesystem>

#include "test_support.h"

namespace {

namespace fs = std::filesystem;

// Runs the qortool binary on scripts and collects the loop warnings it prints. LintScript writes a
// script text to a file and passes it to LintBuilt, which builds it, lints the result and picks
// the line numbers out of the error output. One test compares these numbers and the exit status
// with a table of loops, the other expects no loop warning on the repository's own scripts.
struct Lint {
    // Exit status of the lint run, not of the build: the tests expect 1 with a loop warning and 0
    // without.
    int status = 0;
    std::vector<int> warnedLines;  // the file's lines that a loop warning names
};

// Builds a UTF-8 script into the game's form and lints the built file.
Lint LintBuilt(const std::string& source) {
    qortest::TempDir dir;
    const std::string built = dir / "START.TXT";
    qortest::RunCommand(qortest::QortoolBinary() + " script build " + source + " " + built +
                        " 2>/dev/null");
    Lint lint;
    // Standard output is discarded and the error stream goes to a file, since that is where the
    // warnings are read from.
    lint.status = qortest::RunCommand(qortest::QortoolBinary() + " script lint " + built +
                                      " >/dev/null 2>" + (dir / "out.txt"));
    // A warning starts with the path of the built file, one separating character and the line
    // number. Skipping built.size() + 1 characters lands on the number, and stoi stops at the
    // first character that is not a digit. Other messages are passed over.
    for (const std::string& line : qortest::ReadLines(dir / "out.txt"))
        if (line.find(": スクリプト警告: ") != std::string::npos)
            lint.warnedLines.push_back(std::stoi(line.substr(built.size() + 1)));
    return lint;
}

Lint LintScript(const std::string& utf8) {
    // LintBuilt makes a second folder for its START.TXT, so the two names cannot clash where file
    // names ignore case. This folder lives until the call has returned.
    qortest::TempDir dir;
    qortest::WriteFile(dir / "START.txt", utf8);
    return LintBuilt(dir / "START.txt");
}

TEST(LoopLint, WarnsAtTheLoopsThatNeitherWaitNorEnd) {
    const struct {
        const char* name;
        const char* script;
        std::vector<int> lines;
    } cases[] = {
        {"a while loop on a condition that always holds",
         "::START\nvar %a\n^wh(1==1)\n%a += 1\n^endw\n::END\n",
         {3}},
        {"a while loop on a variable nothing in it changes",
         "::START\nvar %a, %i\n^wh(%i < 3)\n  %a += 1\n^endw\n::END\n",
         {3}},
        {"a jump back with a block inside",
         "::START\nvar %a\n:spin\n^if(%a > 3)\n%a = 0\n^endi\n%a += 1\n^jp(spin)\n::END\n",
         {8}},
        {"a while loop that counts to its end",
         "::START\nvar %i\n^wh(%i < 3)\n%i += 1\n^endw\n::END\n",
         {}},
        {"a while loop never entered", "::START\n^wh(1==0)\n^endw\n::END\n", {}},
        {"a wait", "::START\n^wh(1==1)\nwait(10)\n^endw\n::END\n", {}},
        {"a text line", "::START\n:again\nこんにちは。\n^jp(again)\n::END\n", {}},
        {"a choice", "::START\n:again\n/はい/いいえ//\n^jp(again)\n::END\n", {}},
        {"a fading stop of the music", "::START\n^wh(1==1)\nbgmoff(0, 500)\n^endw\n::END\n", {}},
        {"a macro, which may wait",
         "::START\n^macro(\"m\")\nwait(1)\n^endm\n^wh(1==1)\nm\n^endw\n::END\n",
         {}},
        {"a call, which may wait",
         "::START\n:again\n^jsb(sub)\n^jp(again)\n:sub\n^ret\n::END\n",
         {}},
        {"a break out of the loop",
         "::START\nvar %a\n^wh(1==1)\n%a += 1\n^if(%a > 5)\n^brk\n^endi\n^endw\n::END\n",
         {}},
        {"a command that may set the condition's variable",
         "::START\nvar %i\n^wh(%i < 10)\nrand(%i, 10)\n^endw\n::END\n",
         {}},
        {"a jump back only while a condition holds",
         "::START\nvar %a\n:again\n%a += 1\n^if(%a < 3)\n^jp(again)\n^endi\n::END\n",
         {}},
        {"a jump forward", "::START\n^jp(on)\n:on\n^ret\n::END\n", {}},
        {"a jump back left by another jump",
         "::START\nvar %a\n:again\n%a += 1\n^if(%a > 3)\n^jp(out)\n^endi\n^jp(again)\n:out\n^"
         "ret\n::END\n",
         {}},
    };
    for (const auto& c : cases) {
        const Lint lint = LintScript(c.script);
        EXPECT_EQ(lint.warnedLines, c.lines) << c.name;
        // A case without expected lines must also exit with 0, so a diagnostic of another kind
        // that changed the status would show up here.
        EXPECT_EQ(lint.status, c.lines.empty() ? 0 : 1) << c.name;
    }
}

TEST(LoopLint, TheDemoAndTheScenarioSuiteHaveNoSuchLoop) {
    std::vector<fs::path> scripts;
    for (const auto& f : fs::directory_iterator(fs::path(QOR_SOURCE_DIR) / "demo/scripts"))
        scripts.push_back(f.path());
    // Each scenario folder mixes scripts with the player's input and the expected traces. Those
    // are skipped by name, as they are not scripts; a new kind of companion file needs skipping
    // too.
    for (const auto& d : fs::directory_iterator(fs::path(QOR_SOURCE_DIR) / "tests/scenarios"))
        for (const auto& f : fs::directory_iterator(d.path()))
            if (f.path().filename() != "input.txt" &&
                !f.path().filename().string().starts_with("expect"))
                scripts.push_back(f.path());
    // With no scripts found the loop below would pass without testing anything.
    ASSERT_FALSE(scripts.empty());
    // Just the loop warnings are checked, not the status, so other lint messages do not fail this
    // test.
    for (const fs::path& script : scripts)
        EXPECT_TRUE(LintBuilt(script.string()).warnedLines.empty()) << script;
}

}  // namespace
