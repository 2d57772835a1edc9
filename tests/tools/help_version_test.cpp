// Both programs' --help, -h and --version: the text on standard output, exit code 0.
#include <gtest/gtest.h>

#include "base/version.h"
#include "test_support.h"

namespace {

// Each row is a whole command line, run as a separate program with standard output and standard
// error sent to their own files in a fresh folder. Three things are then checked: exit code 0, how
// the output starts, and an empty error file. Two rows put the flag after other options, so it has
// to win there too.
TEST(HelpAndVersion, PrintToStandardOutputAndSucceed) {
    const std::string qor = qortest::QorBinary(), tool = qortest::QortoolBinary();
    const std::string qorVersion = std::string("qor ") + qor::kVersion + "\n";
    const std::string toolVersion = std::string("qortool ") + qor::kVersion + "\n";
    const struct Case {
        std::string command;
        std::string start;  // what the output starts with
    } cases[] = {
        {qor + " --help", "usage: qor "},
        {qor + " -h", "usage: qor "},
        {qor + " --headless --until 100 --help", "usage: qor "},
        {qor + " --version", qorVersion},
        {qor + " --answer no --version", qorVersion},
        {tool + " --help", "usage: qortool "},
        {tool + " -h", "usage: qortool "},
        {tool + " --version", toolVersion},
        {tool + " version", toolVersion},
    };
    for (const Case& c : cases) {
        qortest::TempDir dir;
        EXPECT_EQ(
            qortest::RunCommand(c.command + " >" + (dir / "out.txt") + " 2>" + (dir / "err.txt")),
            0)
            << c.command;
        const std::string out = qortest::ReadFile(dir / "out.txt");
        // Output shorter than the expected start, even none, makes substr return what there is, so
        // the comparison fails instead of throwing.
        EXPECT_EQ(out.substr(0, c.start.size()), c.start) << c.command;
        EXPECT_EQ(qortest::ReadFile(dir / "err.txt"), "") << c.command;
    }
}

}  // namespace
