// qortool script dump and lint of a script in the packed form the game's archive holds.
#include <gtest/gtest.h>

#include "test_support.h"

namespace {

using qortest::ReadFile;
using qortest::RunCommand;
using qortest::TempDir;
using qortest::WriteFile;

TEST(PackedScript, DumpAndLintReadTheUnpackedScript) {
    TempDir dir;
    const std::string tool = qortest::QortoolBinary();
    WriteFile(dir / "in/ROUTE.SCR.txt",
              "::START\r\nvar%x\r\n%x = 1 +* 2\r\ndebug(\"packed\")\r\n::END\r\n");
    // Packed and put in an archive, then taken out again: the entry as the game ships it.
    ASSERT_EQ(RunCommand(tool + " huff pack " + (dir / "in/ROUTE.SCR.txt") + " " +
                         (dir / "in/ROUTE.SCR")),
              0);
    ASSERT_EQ(RunCommand(tool + " aos create " + (dir / "SCR.AOS") + " " + (dir / "in/ROUTE.SCR")),
              0);
    ASSERT_EQ(RunCommand(tool + " aos extract " + (dir / "SCR.AOS") + " " + (dir / "out")), 0);
    const std::string packed = dir / "out/ROUTE.SCR";

    ASSERT_EQ(
        RunCommand(tool + " script dump " + packed + " >" + (dir / "dump.txt") + " 2>/dev/null"),
        0);
    const std::string dump = ReadFile(dir / "dump.txt");
    EXPECT_NE(dump.find("4\tdebug(\"packed\")"), std::string::npos) << dump;
    EXPECT_EQ(dump.find("^ret"), std::string::npos) << "not the fallback script\n" << dump;

    EXPECT_EQ(RunCommand(tool + " script lint " + packed + " 2>" + (dir / "lint.txt")), 1);
    EXPECT_EQ(ReadFile(dir / "lint.txt"), packed + ":3: 文法エラー: 式の記述に誤りがあります。\n");

    // A packed script cut short is said to be damaged, and nothing is dumped.
    const std::string whole = ReadFile(packed);
    WriteFile(dir / "CUT.SCR", whole.substr(0, whole.size() / 2));
    EXPECT_EQ(RunCommand(tool + " script dump " + (dir / "CUT.SCR") + " >" + (dir / "cut.txt") +
                         " 2>" + (dir / "cut-err.txt")),
              1);
    EXPECT_EQ(ReadFile(dir / "cut.txt"), "");
    EXPECT_NE(ReadFile(dir / "cut-err.txt").find("packed script, but damaged"), std::string::npos);
}

}  // namespace
