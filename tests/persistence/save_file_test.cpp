// The saved-game file: a file made word by word read into its records and written back byte for
// byte, round trips of varied states, damaged files, the format's own ambiguities and the cuts of
// long texts.
#include "persistence/save_file.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "golden_image.h"
#include "persistence/save_states.h"

namespace {

using namespace qor;

// A save file put together word by word, without the encoder.
struct Words {
    // The bytes so far; their count is also the file offset of whatever is added next, which is
    // how the marks are taken.
    std::vector<uint8_t> b;
    // Lowest byte first: 0x00102030 becomes 30 20 10 00. The wide parameter takes negative numbers
    // and unsigned 32-bit patterns alike, and -1 becomes FF FF FF FF.
    Words& W(int64_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(uint64_t(v) >> 8 * i));
        return *this;
    }
    // A tag fills one word: "FP" becomes 'F', 'P', 0, 0. The resize sets the length to exactly
    // four bytes, so a longer name would lose its end.
    Words& Tag(const char* t) {
        const size_t start = b.size();
        for (; *t; ++t) b.push_back(static_cast<uint8_t>(*t));
        b.resize(start + 4, 0);
        return *this;
    }
    // n bytes, a zero and zeros to a whole word.
    Words& Str(std::string_view s) {
        // The length is counted from the start of the string: "" takes 4 bytes, "abc" 4, and
        // "abcd" 8, because its zero no longer fits in the first word.
        const size_t start = b.size();
        b.insert(b.end(), s.begin(), s.end());
        b.resize(start + (s.size() / 4 + 1) * 4, 0);
        return *this;
    }
    // A field of exactly n bytes. No room is kept for a terminator, so a text of n bytes fills it
    // to the end. With an empty text it is a short way to write n zero bytes.
    Words& Fixed(std::string_view s, size_t n) {
        const size_t start = b.size();
        b.insert(b.end(), s.begin(), s.end());
        b.resize(start + n, 0);
        return *this;
    }
    // Bytes as given, with no padding: for packed colours, and for damaged files that must end in
    // the middle of a word.
    Words& Raw(std::initializer_list<uint8_t> bytes) {
        b.insert(b.end(), bytes);
        return *this;
    }
    Words& Append(const Words& w) {
        b.insert(b.end(), w.b.begin(), w.b.end());
        return *this;
    }
    size_t size() const { return b.size(); }
};

// Where each section of the golden file starts.
struct Marks {
    // Offsets into the golden file, so that the cut and damage cases below follow along when its
    // contents change. secondGauge is the start of a record inside the gauge section, not of a
    // section.
    size_t texts, channels, runState, frames, variables, constants, choices, windows, sprites,
        effects, buttons, animations, gauges, secondGauge;
};

// 232 bytes: the marker word and 12 zero bytes, 64 + 32 + 32 + 16 bytes of text, two 32-byte names
// and two words. The string test further down relies on this number for the place of the page
// text.
Words GoldenHeader() {
    Words f;
    f.W(1).Fixed("", 12);
    f.Fixed("\x82\xa0memo", 64).Fixed("c", 32).Fixed("v01", 32).Fixed("START", 16);
    f.Fixed("main", 32).Fixed("b", 32).W(7).W(4);
    return f;
}

// The golden header, then empty texts, channels and run state.
Words EmptyStart() {
    // One word for each empty text, 64 bytes of channels (four words and three 16-byte names) and
    // six words of run state: 328 bytes with the header. It has to keep step with the same
    // sections of GoldenFile.
    return GoldenHeader().Str("").Str("").Fixed("", 4 * 4 + 3 * 16).Fixed("", 6 * 4);
}

// One window of 18 words with the box colour red 17, green 34, blue 51 and 200 after them.
Words WindowWords() {
    // The word order is the format itself: core, place and size, mix, the box's place and size,
    // box colour, opacity, origin, gaps, lines and characters per line. Other tests count words
    // from here, so an added or moved word shifts their offsets.
    Words f;
    f.Raw({1, 0, 0, 0});  // red, green, blue 0, background 1: high byte first
    f.W(10).W(400).W(780).W(190).W(-3).W(20).W(410).W(760).W(170);
    f.Raw({200, 51, 34, 17});
    f.W(200).W(16).W(12).W(4).W(1).W(4).W(30);
    return f;
}

// Each mark is the size just before its section is written. The same contents stand in
// GoldenRecords as records, and the two must be changed together.
Words GoldenFile(Marks* marks = nullptr) {
    Marks m{};
    Words f = GoldenHeader();
    m.texts = f.size();
    // One text whose terminator fills its word and one that needs a second word for it.
    f.Str("abc").Str("abcd");
    m.channels = f.size();
    f.W(1).W(0).Fixed("bgm1", 16).W(0).Fixed("", 16).W(2).Fixed("env", 16);
    m.runState = f.size();
    f.W(2).W(0).W(0).W(0x20).W(1).W(0);
    m.frames = f.size();
    // Four frame kinds with different fields: "top" has nothing after its name, "gsb" two strings,
    // a number and a string, "wh" a number, "jsb" a string and a number. There is no count; the
    // list ends at the VAR tag.
    f.Tag("STK").Str("top").Str("gsb").Str("SUB").Str("s").W(3).Str("blk");
    f.Str("wh").W(5).Str("jsb").Str("loc").W(9);
    m.variables = f.size();
    // A variable is its name, a type word and a value: '%' an integer, '!' the bits of a float
    // (0x3FC00000 is 1.5), '$' a string.
    f.Tag("VAR").Str("n").W('%').W(-1).Str("f").W('!').W(0x3FC00000).Str("s").W('$').Str("x");
    // '*' opens a container and has no value or count of its own. The two "que" records after it
    // are its elements.
    f.Str("q").W('*').Str("que").W('%').W(1).Str("que").W('$').Str("two");
    // An empty container: "after" is not an element name, so it is read as the next variable.
    f.Str("e").W('*').Str("after").W('%').W(2);
    m.constants = f.size();
    f.Tag("DEF").Str("K").W('%').W(10);
    m.choices = f.size();
    // Choices are the one list here with a count in front, so their end is known without looking
    // for the next tag.
    f.Tag("SEL").W(1).W(10).W(20).W(300).W(24).Str("yes");
    m.windows = f.size();
    f.Tag("WND").Append(WindowWords());
    // The optional blocks of a window, in the order FRM, FP, PP, BTN.
    f.Tag("FRM").Fixed("frm", 16).W(-4).W(-6);
    f.Tag("FP").Fixed("fp", 16).W(700).W(160).W(7).W(-1);
    f.Tag("PP").Fixed("pp", 16).W(720).W(160).W(3);
    f.Tag("BTN").Fixed("wb1", 32).Fixed("act", 32).W(600).W(10).Fixed("lbl", 32).W(4).W(5);
    // The empty label still takes its 32 bytes and two words, so this button is 28 words like the
    // first one.
    f.Fixed("wb2", 32).Fixed("go", 32).W(650).W(10).Fixed("", 32).W(0).W(0);
    m.sprites = f.size();
    f.Tag("SPR").Fixed("bg", 16).W(0).W(0).W(0).W(0).W(0).W(0).W(0).W(0);
    f.Fixed("ch", 16).W(300).W(80).W(2).W(1).W(0).W(1).W(1).W(0xFFFF);
    m.effects = f.size();
    // Fourteen words after the tag: eight, a 16-byte name and two more. Files with no effect write
    // them as 14 * 4 zero bytes.
    f.Tag("BUF").W(1).W(2).W(0x00102030).W(1).W(-1).W(0).W(0).W(0).Fixed("", 16).W(0).W(0);
    m.buttons = f.size();
    // The same tag as the window buttons but another record: the label is a string of varying
    // length here, not a 32-byte field. Only the place in the file tells the two apart.
    f.Tag("BTN").Fixed("b", 16).W(40).W(50).Str("label").W(3).W(4);
    f.Fixed("", 16).W(0).W(0).Str("bare").W(0).W(0);
    m.animations = f.size();
    f.Tag("ANM");
    m.gauges = f.size();
    // A gauge is ten words, the colour packed with its first byte highest: {255, 1, 2, 3} is
    // stored as 3, 2, 1, 255. The second gauge follows with no tag of its own.
    f.Tag("GG").Raw({3, 2, 1, 255}).W(10).W(20).W(200).W(8).W(0).W(1).W(0).W(100).W(60);
    m.secondGauge = f.size();
    f.Raw({0, 0, 0, 0}).W(0).W(0).W(0).W(0).W(0).W(0).W(2).W(50).W(25);
    if (marks) *marks = m;
    return f;
}

// What GoldenFile must read as, and what must be encoded into those bytes. Many records are filled
// by position, so a change in the order of their fields changes the meaning here without a compile
// error where the types still fit.
SaveFile GoldenRecords() {
    SaveFile s;
    s.header = {"\x82\xa0memo", "c", "v01", "START", "main", "b", 7, 4};
    s.texts = {"abc", "abcd"};
    s.channels = {1, 0, "bgm1", 0, "", 2, "env"};
    s.state = {2, 0, 0, 0x20, 1, 0};
    s.frames = {{"top", "", "", "", 0},
                {"gsb", "SUB", "s", "blk", 3},
                {"wh", "", "", "", 5},
                {"jsb", "", "loc", "", 9}};
    s.variables.AppendInt("n", -1);
    s.variables.Append("f").SetFloat(1.5f);
    s.variables.AppendString("s", "x");
    // The elements go into the container's own list, not into the variables. The reference is used
    // before the next variable is appended.
    NamedValue& q = qortest::AddContainer(s.variables, "q");
    q.list->AppendInt("que", 1);
    q.list->AppendString("que", "two");
    qortest::AddContainer(s.variables, "e");
    s.variables.AppendInt("after", 2);
    s.constants.AppendInt("K", 10);
    s.choices = {{10, 20, 300, 24, "yes"}};
    SavedWindow w;
    // The first byte is the highest of the word, so this last 1 is the first byte in the file.
    w.core = {0, 0, 0, 1};
    w.x = 10, w.y = 400, w.width = 780, w.height = 190, w.mix = -3;
    w.boxX = 20, w.boxY = 410, w.boxWidth = 760, w.boxHeight = 170;
    w.boxColour = {17, 34, 51, 200};
    w.boxOpacity = 200, w.originX = 16, w.originY = 12;
    w.lineGap = 4, w.charGap = 1, w.lines = 4, w.charsPerLine = 30;
    // The four blocks are optional. Filling them all makes the golden window cover each tag; an
    // unset one would leave its tag out of the file.
    w.frame = SavedWindowFrame{"frm", -4, -6};
    w.clickIcon = SavedClickIcon{"fp", 700, 160, 7, -1};
    w.pageIcon = SavedPageIcon{"pp", 720, 160, 3};
    w.buttons = std::vector<SavedWindowButton>{{"wb1", "act", 600, 10, "lbl", 4, 5},
                                               {"wb2", "go", 650, 10, "", 0, 0}};
    s.windows = {w};
    s.sprites = {{"bg", 0, 0, 0, 0, 0, 0, 0, 0}, {"ch", 300, 80, 2, 1, 0, 1, 1, 0xFFFF}};
    s.effects = {1, 2, 0x00102030, 1, -1, 0, 0, 0, "", 0, 0};
    s.buttons = {{"b", 40, 50, "label", 3, 4}, {"", 0, 0, "bare", 0, 0}};
    s.gauges = {{{255, 1, 2, 3}, 10, 20, 200, 8, 0, 1, 0, 100, 60},
                {{0, 0, 0, 0}, 0, 0, 0, 0, 0, 0, 2, 50, 25}};
    return s;
}

// Section by section, so a failure shows where.
void ExpectSameSave(const SaveFile& got, const SaveFile& want) {
    EXPECT_EQ(got.header, want.header);
    EXPECT_EQ(got.texts, want.texts);
    EXPECT_EQ(got.channels, want.channels);
    EXPECT_EQ(got.state, want.state);
    EXPECT_EQ(got.frames, want.frames);
    // The two lists are compared through the comparison of SaveFile, with the other members left
    // at their defaults, so a difference found here can only lie in variables or constants.
    SaveFile onlyValues, wantValues;
    onlyValues.variables = got.variables, onlyValues.constants = got.constants;
    wantValues.variables = want.variables, wantValues.constants = want.constants;
    EXPECT_TRUE(onlyValues == wantValues) << "variables or constants differ";
    EXPECT_EQ(got.choices, want.choices);
    // Guards the indexing below. A failed ASSERT leaves this function alone; the calling test goes
    // on.
    ASSERT_EQ(got.windows.size(), want.windows.size());
    for (size_t i = 0; i < want.windows.size(); ++i)
        EXPECT_EQ(got.windows[i], want.windows[i]) << i;
    EXPECT_EQ(got.sprites, want.sprites);
    EXPECT_EQ(got.effects, want.effects);
    EXPECT_EQ(got.buttons, want.buttons);
    EXPECT_EQ(got.gauges, want.gauges);
    // Catches a member that has no line of its own above.
    EXPECT_TRUE(got == want);
}

// The bytes are built without the encoder and the records without the decoder, so a mistake that
// both share, which a round trip would hide, shows here.
TEST(SaveFile, GoldenFileReadsIntoItsRecordsAndIsWrittenByteForByte) {
    const Words golden = GoldenFile();
    const SaveReadResult read = DecodeSaveFile(golden.b);
    // The message after << is evaluated only when the check fails, so error is not touched on a
    // good read. The other checks that print error or notes.front() count on the same.
    ASSERT_TRUE(read.ok()) << read.error->Describe();
    ExpectSameSave(read.save, GoldenRecords());
    const NamedValue* f = read.save.variables.Find("f");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->f, 1.5f);
    EXPECT_EQ(read.save.variables.Find("q")->list->size(), 2u);
    EXPECT_TRUE(read.save.variables.Find("e")->list->empty());

    // Encoded from the hand-made records rather than from read.save, so a fault in reading cannot
    // carry over into this half.
    const EncodedSaveFile written = EncodeSaveFile(GoldenRecords());
    // A note means something was cut, changed or left out; the golden records must fit as they
    // are.
    EXPECT_TRUE(written.notes.empty());
    EXPECT_EQ(written.bytes, golden.b);
}

// States are compared after encoding and decoding, with no expected bytes. This reaches more
// shapes of state than the golden file, but shows only that both sides agree.
TEST(SaveFile, VariedStatesComeBackWhole) {
    for (const auto& [name, state] : qortest::VariedSaves()) {
        SCOPED_TRACE(name);
        const EncodedSaveFile e = EncodeSaveFile(state);
        EXPECT_TRUE(e.notes.empty()) << e.notes.front();
        const SaveReadResult read = DecodeSaveFile(e.bytes);
        ASSERT_TRUE(read.ok()) << read.error->Describe();
        ExpectSameSave(read.save, state);
    }
}

// The seeds of the save reader's fuzz target are these states as the encoder writes them; with
// QOR_UPDATE_GOLDEN=1 they are written again.
TEST(SaveFile, SeedCorpusIsTheEncoderOutputOfTheVariedStates) {
    // Built from the source folder, so the test finds the seeds whatever folder it is run from.
    const std::filesystem::path dir = std::string(QOR_SOURCE_DIR) + "/tests/fuzz/corpus/save";
    for (const auto& [name, state] : qortest::VariedSaves()) {
        const std::vector<uint8_t> bytes = EncodeSaveFile(state).bytes;
        const std::filesystem::path path = dir / (name + ".sav");
        // Writing comes before reading, so an update run also checks what it has just written. The
        // stream is a temporary that closes at the end of its statement, before the file is opened
        // again below.
        if (qortest::UpdatingGolden()) {
            std::filesystem::create_directories(dir);
            std::ofstream(path, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        }
        // A missing seed reads as no bytes and fails the comparison, which prints the path.
        std::ifstream in(path, std::ios::binary);
        // The extra parentheses keep this from being parsed as a function declaration.
        const std::vector<uint8_t> seed((std::istreambuf_iterator<char>(in)),
                                        std::istreambuf_iterator<char>());
        EXPECT_EQ(seed, bytes) << path << " (QOR_UPDATE_GOLDEN=1 writes it)";
    }
}

// The section named is the one being read when the bytes ran out, which is not always the one that
// starts at the cut. Frames run until the VAR tag, so a cut at the variables is an error in
// Frames. Choices have a count and are finished by then, so a cut at the windows is an error in
// Windows.
TEST(SaveFile, ACutAtEachSectionBoundaryNamesTheSection) {
    Marks m;
    const Words golden = GoldenFile(&m);
    const struct Case {
        size_t cut;
        SaveSection section;
        const char* reason;
    } cases[] = {
        {100, SaveSection::Header, "the file ends here"},
        {m.texts, SaveSection::Texts, "no terminating zero before the end"},
        {m.channels, SaveSection::Channels, "the file ends here"},
        {m.runState, SaveSection::RunState, "the file ends here"},
        {m.frames, SaveSection::Frames, "the file ends where the STK tag belongs"},
        {m.variables, SaveSection::Frames, "the file ends before the VAR tag"},
        {m.constants, SaveSection::Variables, "the file ends before the DEF tag"},
        {m.choices, SaveSection::Constants, "the file ends before the SEL tag"},
        {m.windows, SaveSection::Windows, "the file ends where the WND tag belongs"},
        {m.sprites, SaveSection::Windows, "the file ends before the SPR tag"},
        {m.effects, SaveSection::Sprites, "the file ends before the BUF tag"},
        {m.buttons, SaveSection::Buttons, "the file ends where the BTN tag belongs"},
        {m.animations, SaveSection::Buttons, "the file ends before the ANM tag"},
        {m.gauges, SaveSection::Gauges, "the file ends where the GG tag belongs"},
        {m.secondGauge + 8, SaveSection::Gauges, "8 bytes are left, a gauge takes 40"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cut);
        const SaveReadResult r = DecodeSaveFile(std::span(golden.b).first(c.cut));
        ASSERT_FALSE(r.ok());
        // Even the cut at 100, inside the header, is a damaged save and not a missing one: its
        // marker word was still read.
        EXPECT_FALSE(r.error->noSavedGame);
        EXPECT_EQ(r.error->section, c.section) << r.error->Describe();
        EXPECT_NE(r.error->reason.find(c.reason), std::string::npos) << r.error->Describe();
        // The reported place may be the cut itself but not beyond it.
        EXPECT_LE(r.error->offset, c.cut);
    }
    // Gauges run to the end of the file: a cut between two gauges reads as a file with fewer.
    const SaveReadResult oneGauge = DecodeSaveFile(std::span(golden.b).first(m.secondGauge));
    // No error, although the file is shorter than the golden one: gauges have no count that could
    // show one is gone.
    ASSERT_TRUE(oneGauge.ok());
    EXPECT_EQ(oneGauge.save.gauges.size(), 1u);
    // Every other cut is an error too, and what was read before it is whole.
    for (size_t n = 0; n < golden.size(); ++n) {
        // The two cuts that leave a valid file: right after the GG tag, with no gauges, and
        // between the gauges, with one.
        if (n == m.gauges + 4 || n == m.secondGauge) continue;
        const SaveReadResult r = DecodeSaveFile(std::span(golden.b).first(n));
        ASSERT_FALSE(r.ok()) << n;
        EXPECT_LE(r.save.windows.size(), 1u);
        EXPECT_LE(r.save.variables.size(), 7u);
    }
}

TEST(SaveFile, DamagedFilesSayWhereAndWhy) {
    Marks m;
    const Words golden = GoldenFile(&m);
    // A copy of the golden file with some bytes replaced. The length stays the same, so the marks
    // remain valid for the copy; the bytes must fit before its end, since std::copy does not make
    // it grow.
    auto with = [&](size_t at, std::initializer_list<uint8_t> bytes) {
        std::vector<uint8_t> b = golden.b;
        std::copy(bytes.begin(), bytes.end(), b.begin() + at);
        return b;
    };
    // Section, record and offset must match exactly, the reason only in part. 'S', 'T', 'C', 0
    // reads lowest byte first as 0x00435453, which the shorter text in the table finds. The first
    // variable's type word lies 8 bytes into its section, after the tag and the one-word name "n";
    // setting its highest byte to 1 turns 0x25 into 0x01000025.
    const struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        SaveSection section;
        size_t offset;
        const char* record;
        const char* reason;
    } cases[] = {
        {"marker 2", with(0, {2}), SaveSection::Header, 0, "marker", "the marker is 0x00000002"},
        {"empty file", {}, SaveSection::Header, 0, "marker", "too short"},
        {"page text without terminator", Words(GoldenHeader()).Raw({'a', 'b', 'c', 'd', 'e'}).b,
         SaveSection::Texts, m.texts, "page text", "no terminating zero"},
        {"padding past the end", Words(GoldenHeader()).Raw({'a', 'b', 0}).b, SaveSection::Texts,
         m.texts, "page text", "padding runs past the end"},
        {"bgm name of 16 bytes",
         with(m.channels + 8,
              {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'a', 'b', 'c', 'd', 'e', 'f'}),
         SaveSection::Channels, m.channels + 8, "bgm name", "16-byte field has no terminating"},
        {"STK tag missing", with(m.frames, {'S', 'T', 'C'}), SaveSection::Frames, m.frames, "",
         "the STK tag is missing: the word there is 0x0043545"},
        {"unknown value type", with(m.variables + 8, {'#'}), SaveSection::Variables,
         m.variables + 8, "variable 0, type", "unknown value type 0x00000023"},
        {"type with high bits", with(m.variables + 11, {1}), SaveSection::Variables,
         m.variables + 8, "variable 0, type", "unknown value type 0x01000025"},
        {"choice count past the end", with(m.choices + 4, {0xFF, 0xFF, 0, 0}), SaveSection::Choices,
         m.choices + 4, "count", "65535 choices cannot fit"},
        {"negative choice count", with(m.choices + 4, {0xFF, 0xFF, 0xFF, 0xFF}),
         SaveSection::Choices, m.choices + 4, "count", "-1 choices cannot fit"},
        {"FRM name without terminator",
         with(m.windows + 4 + 18 * 4 + 4,
              {'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a'}),
         SaveSection::Windows, m.windows + 4 + 18 * 4 + 4, "window 0, FRM picture",
         "no terminating zero"},
        {"GG tag missing", with(m.gauges, {'G', 'H'}), SaveSection::Gauges, m.gauges, "",
         "the GG tag is missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SaveReadResult r = DecodeSaveFile(c.bytes);
        ASSERT_FALSE(r.ok());
        // The header cases here both fail at the marker, which is what counts as no saved game;
        // damage further on does not.
        EXPECT_EQ(r.error->noSavedGame, c.section == SaveSection::Header);
        EXPECT_EQ(r.error->section, c.section) << r.error->Describe();
        EXPECT_EQ(r.error->record, c.record) << r.error->Describe();
        EXPECT_NE(r.error->reason.find(c.reason), std::string::npos) << r.error->Describe();
        EXPECT_EQ(r.error->offset, c.offset) << r.error->Describe();
    }
    // Looked up by name so that the table can be reordered. The text must match the case's name
    // exactly, since the result is used without a check for the end.
    const auto frmCase = std::find_if(std::begin(cases), std::end(cases), [](const Case& c) {
        return std::string_view(c.name) == "FRM name without terminator";
    });
    const SaveReadResult frm = DecodeSaveFile(frmCase->bytes);
    // The one place that pins the whole sentence: byte, section, record, reason. The offset skips
    // the WND tag, the window's 18 words and the FRM tag, and so points at the 16-byte name.
    EXPECT_EQ(frm.error->Describe(), "byte " + std::to_string(m.windows + 4 + 18 * 4 + 4) +
                                         ", windows, window 0, FRM picture: the 16-byte field has "
                                         "no terminating zero");
    // What was read before the damage stays: the window without its frame, the sections before.
    ASSERT_EQ(frm.save.windows.size(), 1u);
    // The window's 18 words were complete and are kept; the frame failed halfway and stays unset
    // instead of half filled.
    EXPECT_FALSE(frm.save.windows[0].frame);
    EXPECT_EQ(frm.save.choices, GoldenRecords().choices);
}

TEST(SaveFile, StringsTakeWholeWordsWithTheirTerminator) {
    // The number of words is size / 4 + 1: four characters need 4 / 4 + 1 = 2, because the
    // terminator opens a new word, and eight need 3.
    for (const auto& [text, words] : std::vector<std::pair<std::string, size_t>>{
             {"", 1}, {"abc", 1}, {"abcd", 2}, {"abcdefg", 2}, {"abcdefgh", 3}}) {
        SaveFile s;
        s.texts.pageText = text;
        const std::vector<uint8_t> bytes = EncodeSaveFile(s).bytes;
        const std::vector<uint8_t> empty = EncodeSaveFile(SaveFile{}).bytes;
        // The empty text already takes one word, so the file grows only by the words beyond the
        // first. "abcdefgh" adds 8 bytes.
        EXPECT_EQ(bytes.size(), empty.size() + (words - 1) * 4) << text;
        // The page text is the first thing after the 232-byte header.
        EXPECT_EQ(std::memcmp(bytes.data() + 232, text.data(), text.size()), 0);
        // The terminator and the padding: the bytes up to the end of the last word must be zero,
        // not leftovers.
        for (size_t i = 232 + text.size(); i < 232 + words * 4; ++i) EXPECT_EQ(bytes[i], 0);
        EXPECT_EQ(DecodeSaveFile(bytes).save.texts.pageText, text);
    }
}

TEST(SaveFile, PackedWordsKeepTheirFirstByteHighest) {
    SaveFile s;
    SavedWindow w;
    // Four different values in each packed word, so that swapped bytes cannot pass unnoticed.
    w.core = {1, 2, 3, 4};
    w.boxColour = {17, 34, 51, 99};
    s.windows = {w};
    s.gauges = {{{5, 6, 7, 8}}};
    const std::vector<uint8_t> bytes = EncodeSaveFile(s).bytes;
    // The tags STK, VAR, DEF and SEL, the choice count and the WND tag.
    const size_t window = EmptyStart().size() + 4 * 4 + 4 + 4;
    const auto at = [&](size_t o) {
        return std::vector<uint8_t>(bytes.begin() + o, bytes.begin() + o + 4);
    };
    EXPECT_EQ(at(window), (std::vector<uint8_t>{4, 3, 2, 1}));
    // Ten words come before the box colour: the core and the nine numbers after it.
    EXPECT_EQ(at(window + 40), (std::vector<uint8_t>{99, 51, 34, 17}));
    // The single gauge is the last 40 bytes of the file, and its colour is its first word.
    EXPECT_EQ(at(bytes.size() - 40), (std::vector<uint8_t>{8, 7, 6, 5}));
    const SaveReadResult r = DecodeSaveFile(bytes);
    ASSERT_TRUE(r.ok()) << r.error->Describe();
    EXPECT_EQ(r.save.windows[0].boxColour, (PackedBytes{17, 34, 51, 99}));
    EXPECT_EQ(r.save.windows[0].core, (PackedBytes{1, 2, 3, 4}));
    EXPECT_EQ(r.save.gauges[0].colour, (PackedBytes{5, 6, 7, 8}));
}

TEST(SaveFile, ContainersAreTheirElementsOnly) {
    // An emptied queue and an emptied stack are the same record: the kind lives in the element
    // names alone. The variable after it is read as a variable.
    auto bytesOf = [](const char* elementName, bool emptied) {
        // With emptied set, elementName is not used at all, so nothing in the state can tell a
        // queue from a stack.
        SaveFile s;
        NamedValue& c = qortest::AddContainer(s.variables, "c");
        if (!emptied) c.list->AppendInt(elementName, 1);
        s.variables.AppendInt("next", 2);
        return EncodeSaveFile(s).bytes;
    };
    EXPECT_EQ(bytesOf("que", true), bytesOf("stack", true));
    // With an element in it the name is written, and the bytes differ.
    EXPECT_NE(bytesOf("que", false), bytesOf("stack", false));
    const SaveReadResult r = DecodeSaveFile(bytesOf("que", true));
    ASSERT_TRUE(r.ok());
    ASSERT_EQ(r.save.variables.size(), 2u);
    EXPECT_TRUE(r.save.variables.Find("c")->list->empty());
    EXPECT_EQ(r.save.variables.Find("next")->i, 2);

    // The records that follow a container are its elements while they carry its element name
    // with a plain value; any other record is the next variable.
    const Words tail = Words()
                           .Tag("DEF")
                           .Tag("SEL")
                           .W(0)
                           .Tag("WND")
                           .Tag("SPR")
                           .Tag("BUF")
                           .Fixed("", 14 * 4)
                           .Tag("BTN")
                           .Tag("ANM")
                           .Tag("GG");
    // A file up to the VAR tag. Between this and the tail lie just the variables under test.
    const Words head = EmptyStart().Tag("STK").Tag("VAR");
    // Read in order: a takes the "pool" record. "que" is another element name, so it is a
    // variable. b stays empty because the "stack" after it is itself a container, and that one
    // stays empty because "c" is no element name. c takes both "stack" records, a string and a
    // float.
    const Words values = Words()
                             .Str("a")
                             .W('*')
                             .Str("pool")
                             .W('%')
                             .W(1)
                             .Str("que")  // another element name: a variable
                             .W('%')
                             .W(2)
                             .Str("b")
                             .W('*')
                             .Str("stack")
                             .W('*')  // a container is never an element
                             .Str("c")
                             .W('*')
                             .Str("stack")
                             .W('$')
                             .Str("x")
                             .Str("stack")
                             .W('!')
                             .W(0);
    // Append changes the object it is called on, so it works on a copy of head.
    const SaveReadResult mixed = DecodeSaveFile(Words(head).Append(values).Append(tail).b);
    ASSERT_TRUE(mixed.ok()) << mixed.error->Describe();
    std::vector<std::string> names;
    // Plain values have no list and print as 0 like empty containers: "que:0" is an integer, "b:0"
    // a container.
    for (const NamedValue& v : mixed.save.variables)
        names.push_back(v.name + ":" + std::to_string(v.list ? v.list->size() : 0));
    EXPECT_EQ(names, (std::vector<std::string>{"a:1", "que:0", "b:0", "stack:0", "c:2"}));

    // The encoder writes a container's elements under one name, so they all come back, and says
    // so; a variable that would read back as an element is written and noted.
    SaveFile pushedOntoQueue;
    NamedValue& q = qortest::AddContainer(pushedOntoQueue.variables, "q");
    q.list->AppendInt("que", 1);
    // The name of the first element decides: this one is written as "que" too, since a second name
    // would end the container on reading.
    q.list->AppendInt("stack", 2);
    qortest::AddContainer(pushedOntoQueue.variables, "empty");
    // "pool" is an element name and comes right after an empty container, so the reader takes it
    // as that container's first element.
    pushedOntoQueue.variables.AppendInt("pool", 3);
    const EncodedSaveFile e = EncodeSaveFile(pushedOntoQueue);
    EXPECT_EQ(e.notes, (std::vector<std::string>{
                           "variable 0: elements stored under the name que",
                           "variable 2: reads back as an element of the container before it"}));
    const SaveReadResult back = DecodeSaveFile(e.bytes);
    ASSERT_TRUE(back.ok());
    // Three variables went in and two come back: "pool" now sits inside "empty".
    ASSERT_EQ(back.save.variables.size(), 2u);
    EXPECT_EQ(back.save.variables.Find("q")->list->size(), 2u);
    EXPECT_EQ(back.save.variables.Find("empty")->list->size(), 1u);
}

TEST(SaveFile, WindowButtonsRunUpToTheSpriteTag) {
    // A button without a label picture is 28 words all the same: the sprite tag follows the
    // second button at once.
    SaveFile s;
    SavedWindow w;
    w.buttons =
        std::vector<SavedWindowButton>{{"a", "act", 1, 2, "lbl", 3, 4}, {"b", "", 5, 6, "", 0, 0}};
    s.windows = {w};
    const std::vector<uint8_t> bytes = EncodeSaveFile(s).bytes;
    const auto spr = std::search(bytes.begin(), bytes.end(), std::begin("SPR"), std::end("SPR"));
    const auto btn = std::search(bytes.begin(), bytes.end(), std::begin("BTN"), std::end("BTN"));
    // The tag and two records of 28 words: 4 + 224 = 228 bytes. The search finds the window's BTN,
    // since the tag of the other button section comes after SPR.
    EXPECT_EQ(spr - btn, 4 + 2 * 28 * 4);
    ASSERT_TRUE(DecodeSaveFile(bytes).ok());
    EXPECT_EQ(DecodeSaveFile(bytes).save.windows[0].buttons, w.buttons);

    // Only the last window's buttons can be read back: the encoder leaves out an earlier
    // window's and says so, and the file reads back as the other records.
    SaveFile two;
    two.windows = {w, w};
    const EncodedSaveFile e = EncodeSaveFile(two);
    EXPECT_EQ(e.notes, (std::vector<std::string>{
                           "window 0, buttons: not stored: window buttons run up to the SPR tag, "
                           "so only the last window's read back"}));
    const SaveReadResult back = DecodeSaveFile(e.bytes);
    ASSERT_TRUE(back.ok());
    ASSERT_EQ(back.save.windows.size(), 2u);
    // The buttons are gone but the window itself is kept, so the second window keeps its index.
    EXPECT_FALSE(back.save.windows[0].buttons);
    EXPECT_EQ(back.save.windows[1].buttons, w.buttons);

    // A file written elsewhere with buttons on an earlier window: everything after its "BTN" up
    // to "SPR" is read as that window's 28-word button records. When the windows after it happen
    // to fill whole records they become its buttons; otherwise the file is damaged.
    const Words head = EmptyStart()
                           .Tag("STK")
                           .Tag("VAR")
                           .Tag("DEF")
                           .Tag("SEL")
                           .W(0)
                           .Tag("WND")
                           .Append(WindowWords())
                           .Tag("BTN")
                           .Fixed("a", 32)
                           .Fixed("act", 32)
                           .W(1)
                           .W(2)
                           .Fixed("", 32)
                           .W(0)
                           .W(0);
    // The rest of a file after its windows, with no sprites, buttons, animations or gauges and an
    // effect record of zeros.
    const Words tail =
        Words().Tag("SPR").Tag("BUF").Fixed("", 14 * 4).Tag("BTN").Tag("ANM").Tag("GG");
    // The next window with a click icon and a "BTN" tag alone: 18 + 9 + 1 words, one record.
    const Words aligned = Words(head)
                              .Append(WindowWords())
                              .Tag("FP")
                              .Fixed("icon", 16)
                              .W(5)
                              .W(6)
                              .W(7)
                              .W(-1)
                              .Tag("BTN")
                              .Append(tail);
    const SaveReadResult a = DecodeSaveFile(aligned.b);
    ASSERT_TRUE(a.ok()) << a.error->Describe();
    // The second window is no longer a window: its words went into the button list of the first.
    ASSERT_EQ(a.save.windows.size(), 1u);
    ASSERT_EQ(a.save.windows[0].buttons->size(), 2u);
    // How the 28 words fall on a button: words 0 to 7 are the picture, 8 to 15 the action, 16 and
    // 17 its place, 18 to 25 the label picture, 26 and 27 the label's place. Word 16 of a window
    // is its lines, 4. The "FP" tag starts word 18, and the icon's -1 lands on word 26.
    const SavedWindowButton& misread = (*a.save.windows[0].buttons)[1];
    EXPECT_EQ(misread.picture, std::string("\x01", 1));  // the next window's core word
    EXPECT_EQ(misread.x, 4);                             // its number of lines
    EXPECT_EQ(misread.labelPicture, "FP");
    EXPECT_EQ(misread.labelX, -1);
    // A plain window after it: 18 words do not make a record, and the rest of the file runs on.
    const SaveReadResult b = DecodeSaveFile(Words(head).Append(WindowWords()).Append(tail).b);
    ASSERT_FALSE(b.ok());
    EXPECT_EQ(b.error->section, SaveSection::Windows);
    EXPECT_NE(b.error->reason.find("buttons on a window before the last one"), std::string::npos)
        << b.error->Describe();
}

TEST(SaveFile, WhatTheFileCannotHoldIsCutOrLeftOutAndNoted) {
    SaveFile s;
    // 62 + 2 + 4 = 68 bytes for a 64-byte field that must keep a zero. 63 bytes could stay, but
    // that would split the two-byte character, so the cut falls before it, at 62.
    s.header.memo = std::string(62, 'm') + "\x82\xa0" + "rest";  // the character would end at 64
    s.header.comment = std::string(31, 'c');                     // fits
    s.header.section = std::string(40, 's');
    // 15 bytes and the zero fill the 16-byte field exactly. Nothing has to be cut, so the
    // incomplete character is kept as it is.
    s.header.scriptFile = std::string(14, 'f') + "\x82";  // a lone lead byte at the end fits
    // 13 + 4 = 17 bytes for at most 15: the first two-byte character still fits, the second goes.
    s.channels.bgmName = std::string(13, 'b') + "\x82\xa0\x82\xa0";
    // The length is given so that the zero inside becomes part of the string; in the file it would
    // end the text.
    s.texts.pageText = std::string("ab\0cd", 5);
    // Sprites are read until a BUF tag, so this picture name would end the list early. Likewise a
    // variable named "DEF" would end the variables.
    s.sprites = {{"BUF"}};
    s.variables.AppendInt("DEF", 1);
    s.variables.Append("rec", kTagRecord);
    const EncodedSaveFile e = EncodeSaveFile(s);
    // The notes come in the order of the file, not in the order the fields were set above:
    // variables before sprites.
    EXPECT_EQ(e.notes, (std::vector<std::string>{
                           "header, memo: cut to 62 of 68 bytes",
                           "header, section: cut to 31 of 40 bytes",
                           "texts, page text: cut at its zero byte",
                           "channels, bgm name: cut to 15 of 17 bytes",
                           "variable 0: not stored: its name reads as the DEF tag",
                           "variable 1: not stored: a value of this tag has no record",
                           "sprite 0, picture: stored empty: the name reads as the BUF tag",
                       }));
    // Whatever had to be cut or dropped, the result must still be a file that reads without an
    // error.
    const SaveReadResult r = DecodeSaveFile(e.bytes);
    ASSERT_TRUE(r.ok()) << r.error->Describe();
    EXPECT_EQ(r.save.header.memo, std::string(62, 'm'));
    EXPECT_EQ(r.save.header.comment, s.header.comment);
    EXPECT_EQ(r.save.header.section, std::string(31, 's'));
    EXPECT_EQ(r.save.header.scriptFile, s.header.scriptFile);
    EXPECT_EQ(r.save.channels.bgmName, std::string(13, 'b') + "\x82\xa0");
    EXPECT_EQ(r.save.texts.pageText, "ab");
    // The sprite is kept with an empty name instead of being dropped, so the number of sprites
    // stays the same.
    EXPECT_EQ(r.save.sprites[0].picture, "");
    EXPECT_TRUE(r.save.variables.empty());
}

TEST(SaveFile, AWindowWhoseCoreReadsAsABlockTagIsNoted) {
    // Before a window the reader looks for the blocks that could still follow the window before.
    auto tagBytes = [](const char* t) {
        // Packed words are written with their last byte first, so the letters go in backwards:
        // "FRM" gives {0, 'M', 'R', 'F'}, which lands in the file as 'F', 'R', 'M', 0, the same
        // bytes as the tag.
        return PackedBytes{0, static_cast<uint8_t>(t[2]), static_cast<uint8_t>(t[1]),
                           static_cast<uint8_t>(t[0])};
    };
    SaveFile s;
    s.windows.resize(4);
    // The blocks come in a fixed order, so after a page icon the reader no longer looks for FP,
    // and the next window's core is not mistaken for it.
    s.windows[0].pageIcon = SavedPageIcon{"pp", 1, 2, 0};
    s.windows[1].core = tagBytes("FP\0");  // only "BTN" can follow a page icon
    s.windows[2].core = tagBytes("FRM");   // after a window without blocks
    // SPR ends the windows, so this core is noted whatever blocks the window before it has.
    s.windows[3].core = tagBytes("SPR");
    EXPECT_EQ(EncodeSaveFile(s).notes,
              (std::vector<std::string>{"window 2, core: reads as the FRM tag",
                                        "window 3, core: reads as the SPR tag"}));
    // Keeps the page icon and the window whose core looks like FP, the pair without a note, and
    // shows that they do read back unchanged.
    s.windows.resize(2);
    const SaveReadResult r = DecodeSaveFile(EncodeSaveFile(s).bytes);
    ASSERT_TRUE(r.ok()) << r.error->Describe();
    ExpectSameSave(r.save, s);
}

}  // namespace
