// qortool aos and huff, run as the program: round trips and the archives it refuses to build.
#include <gtest/gtest.h>

#include <random>

#include "fixtures.h"

namespace qor {
namespace {

using test::Bytes;
using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

// Runs the real program on files in a temporary folder and judges it by its exit status and by the
// files it leaves. Success is 0 and a refusal is 1; printed output is thrown away. Arguments are
// pasted into one command line, so a name with special characters must be quoted by the caller.
int Qortool(const std::string& args) {
    return qortest::RunCommand(qortest::QortoolBinary() + " " + args + " >/dev/null 2>&1");
}

TEST(QortoolAos, CreateThenExtractGivesBackTheFiles) {
    TempDir d;
    std::vector<uint8_t> binary(70'000);
    std::mt19937 rng(3);
    for (auto& b : binary) b = uint8_t(rng());
    WriteBytes(d / "in/b.dat", binary);
    WriteBytes(d / "in/a.SCR", Bytes("script"));
    // The / operator binds tighter than +, so each path is complete before the pieces are joined.
    ASSERT_EQ(Qortool("aos create " + d / "t.AOS" + " " + d / "in/b.dat" + " " + d / "in/a.SCR"),
              0);
    ASSERT_EQ(Qortool("aos extract " + d / "t.AOS" + " " + d / "out"), 0);
    EXPECT_EQ(ReadBytes(d / "out/a.SCR"), Bytes("script"));
    EXPECT_EQ(ReadBytes(d / "out/b.dat"), binary);
    // Sorted entries: the same files in another order give the same archive.
    ASSERT_EQ(Qortool("aos create " + d / "u.AOS" + " " + d / "in/a.SCR" + " " + d / "in/b.dat"),
              0);
    auto t = ReadBytes(d / "t.AOS"), u = ReadBytes(d / "u.AOS");
    // Blanks 261 bytes, up to the end of the header. The first 12, with the data start and the
    // directory size, are still compared.
    std::fill(u.begin() + 12, u.begin() + 273, 0);  // the name fields hold different file names
    std::fill(t.begin() + 12, t.begin() + 273, 0);
    EXPECT_EQ(t, u);
    // One entry by name, in any case; a missing one fails.
    ASSERT_EQ(Qortool("aos extract " + d / "t.AOS" + " " + d / "one A.scr"), 0);
    // "one A.scr" splits into two arguments, the folder and the entry name. The file gets the
    // spelling stored in the archive, not the one asked for.
    EXPECT_EQ(ReadBytes(d / "one/a.SCR"), Bytes("script"));
    EXPECT_EQ(Qortool("aos extract " + d / "t.AOS" + " " + d / "one none.dat"), 1);
    EXPECT_EQ(Qortool("aos list " + d / "t.AOS"), 0);
    EXPECT_EQ(Qortool("aos list " + d / "in/a.SCR"), 1);
}

TEST(QortoolAos, RefusesEntriesTheEngineCouldNotRead) {
    TempDir d;
    WriteBytes(d / "ok.dat", Bytes("x"));
    WriteBytes(d / "empty.dat", {});
    WriteBytes(d / "abcdefghijklmnopqrstuvwxyz012345", Bytes("x"));  // 32 bytes
    WriteBytes(d / "\xE3\x81\x82.dat", Bytes("x"));
    WriteBytes(d / "sub/OK.DAT", Bytes("y"));
    // Each bad file is paired with a good one, so a single bad entry must stop the whole archive.
    // sub/OK.DAT is refused because its name equals ok.dat when case is ignored.
    for (const std::string files : {"empty.dat", "abcdefghijklmnopqrstuvwxyz012345",
                                    "\xE3\x81\x82.dat", "sub/OK.DAT", "missing.dat"}) {
        SCOPED_TRACE(files);
        EXPECT_EQ(
            Qortool("aos create " + d / "t.AOS" + " " + d / "ok.dat" + " '" + d / files + "'"), 1);
        // A refusal must leave no archive, not even a partial one.
        EXPECT_FALSE(std::filesystem::exists(d / "t.AOS"));
    }
}

TEST(QortoolHuff, PackThenUnpackGivesBackTheFile) {
    TempDir d;
    std::vector<uint8_t> data(50'000);
    std::mt19937 rng(5);
    // Skewed on purpose: of eight picks four give 'a', two 'b', one 'c' and one a newline. Codes
    // of 1, 2, 3 and 3 bits average 1.75 bits, so 50,000 bytes pack into about 10,940.
    for (auto& b : data) b = uint8_t("aaaabbc\n"[rng() % 8]);
    // The passes share their file names, so the shorter inputs also show that old output is
    // replaced entirely.
    for (const auto& in : {data, std::vector<uint8_t>{}, Bytes("q")}) {
        WriteBytes(d / "in", in);
        ASSERT_EQ(Qortool("huff pack " + d / "in" + " " + d / "packed"), 0);
        ASSERT_EQ(Qortool("huff unpack " + d / "packed" + " " + d / "out"), 0);
        EXPECT_EQ(ReadBytes(d / "out"), in);
    }
    WriteBytes(d / "bad", Bytes("\x40\0\0\0\x80"));
    EXPECT_EQ(Qortool("huff unpack " + d / "bad" + " " + d / "out2"), 1);
    // Failed unpacking must not leave an output file behind.
    EXPECT_FALSE(std::filesystem::exists(d / "out2"));
}

}  // namespace
}  // namespace qor
