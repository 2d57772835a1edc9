// qortool save, run as the program: the dump of a whole file and of a damaged one, and check.
#include <gtest/gtest.h>

#include "persistence/save_states.h"
#include "test_support.h"

namespace {

using qortest::Capture;
using qortest::QortoolBinary;
using qortest::RunCommand;

// A complete save is encoded in memory, written to a temporary folder whole or cut short, and
// given to the tool as a separate program. The tests compare the text it prints and the exit
// codes: 0 for a good file, 1 for a bad or absent one, 2 for wrong usage. Capture supplies the
// text and RunCommand the exit code, so one command is often run twice.
std::string Write(const qortest::TempDir& dir, const std::string& name,
                  const std::vector<uint8_t>& bytes) {
    qortest::WriteFile(dir / name, std::string(bytes.begin(), bytes.end()));
    return dir / name;
}

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The expected strings all carry their line ends, so a line with anything extra after the expected
// text does not match. Some span two lines, which also fixes the order of a name and its elements.
TEST(SaveTool, DumpsEverySectionAndRecordInUtf8) {
    qortest::TempDir dir;
    const std::string file = Write(dir, "full.dat", qor::EncodeSaveFile(qortest::FullSave()).bytes);
    const std::string out = Capture(QortoolBinary() + " save dump " + file);
    for (const char* line : {
             "  memo \"第一章 memo\"\n",
             "  page text \"あいう page\"\n",
             "  mono mode 2 (stored 3)\n",
             "frames (STK): 5\n",
             "  \"gsb\" file \"SUB\" section \"entry\" line 12 block \"b1\"\n",
             "  \"queue\" * 3 elements\n    \"que\" % 1\n",
             "  \"drained\" * 0 elements\n  \"after\" % 7\n",
             "  0 at 100,200 size 300x24 \"はい\"\n",
             "    box at 20,410 size 760x170 colour 17,34,51,200 opacity 200\n",
             "    FRM \"wframe\" offset -4,-6\n",
             "    FP \"click\" at 700,160 frames-1 7 follow -1\n",
             "    PP \"page\" at 720,160 frames-1 3\n",
             "      1 \"wbtn_load\" action \"load\" at 650,10 label \"\" at 0,0\n",
             "  2 \"chara\" at 300,80 frames-1 2 frame 1 class 0 blend 1 anchor 1 sequence 65535\n",
             "  weather state 1 kind 2 filter state 1 picture \"filt\" step 2,-1\n",
             "  0 \"btn\" at 40,50 label \"次へ\" at 3,4\n",
             "gauges (ANM GG): 2\n",
         })
        EXPECT_TRUE(Has(out, line)) << line << "\n" << out;
    // A dump that breaks off prints this word, so its absence shows that the reader got to the
    // end.
    EXPECT_FALSE(Has(out, "stopped"));
    EXPECT_EQ(RunCommand(QortoolBinary() + " save dump " + file + " >/dev/null"), 0);
    EXPECT_EQ(RunCommand(QortoolBinary() + " save check " + file), 0);
}

TEST(SaveTool, ADamagedFileShowsWhatWasReadAndWhereItStopped) {
    qortest::TempDir dir;
    std::vector<uint8_t> bytes = qor::EncodeSaveFile(qortest::FullSave()).bytes;
    // A gauge takes 40 bytes, so losing 20 leaves gauge 0 whole and gauge 1 half there.
    bytes.resize(bytes.size() - 20);  // inside the last gauge
    const std::string cut = Write(dir, "cut.dat", bytes);
    const std::string out = Capture(QortoolBinary() + " save dump " + cut + " 2>/dev/null");
    EXPECT_TRUE(Has(out, "buttons (BTN): 2\n")) << out;
    EXPECT_TRUE(Has(out, "gauges (ANM GG): 1\n  0 colour 255,0,0,0")) << out;
    // The size is already the shortened one, and the broken record began 20 bytes before that end.
    // A file of 1000 bytes, for example, is cut to 980 and the reported byte is 960, where gauge 1
    // starts.
    const std::string stop = "byte " + std::to_string(bytes.size() - 20) +
                             ", gauges, gauge 1: the file ends inside the record: 20 bytes are "
                             "left, a gauge takes 40";
    EXPECT_TRUE(Has(out, "stopped: " + stop + "\n")) << out;
    EXPECT_EQ(RunCommand(QortoolBinary() + " save dump " + cut + " >/dev/null 2>&1"), 1);

    EXPECT_EQ(RunCommand(QortoolBinary() + " save check " + cut + " 2>/dev/null"), 1);
    // Equality, not a search, on both streams together: check prints this one line and nothing
    // else, with the same reason the dump gives.
    const std::string err = Capture(QortoolBinary() + " save check " + cut + " 2>&1");
    EXPECT_EQ(err, "qortool save: " + cut + ": " + stop + "\n");
    // Four bytes are enough to hold the marker, so the refusal is about its value and not about a
    // short file.
    const std::string notSave = Write(dir, "zero.dat", {0, 0, 0, 0});
    EXPECT_TRUE(Has(Capture(QortoolBinary() + " save check " + notSave + " 2>&1"),
                    "header, marker: the marker is 0x00000000, not 1: no saved game"));
    EXPECT_EQ(RunCommand(QortoolBinary() + " save check " + dir / "missing.dat" + " 2>/dev/null"),
              1);
    // An unknown subcommand is a usage error, 2, even though a file is named.
    EXPECT_EQ(RunCommand(QortoolBinary() + " save list " + cut + " 2>/dev/null"), 2);
}

}  // namespace
