// The global variable and read-mark files: their layout, reading back, damaged files, first start
// and failed writes.
#include "persistence/global_files.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "test_support.h"

namespace {

using namespace qor;

std::vector<uint8_t> Bytes(std::initializer_list<int> v) {
    return {v.begin(), v.end()};
}
constexpr uint8_t S(char c) {
    return static_cast<uint8_t>(static_cast<uint8_t>(c) - kGlobalNameScramble);
}
constexpr uint8_t kEnd = static_cast<uint8_t>(0 - kGlobalNameScramble);

TEST(GlobalFile, LayoutOfNamesTypesAndValues) {
    NamedValueList g;
    g.AppendInt("abc", 5);        // 3 bytes: the terminator fills the first word, a second follows
    g.AppendString("ab", "xyz");  // 2 bytes: one word; the value's terminator fills its word
    const std::vector<uint8_t> want = {
        S('a'), S('b'), S('c'), kEnd, 0,   0, 0, 0, '%', 0,   0,   0, 5,   0,   0, 0,
        S('a'), S('b'), kEnd,   0,    '$', 0, 0, 0, 'x', 'y', 'z', 0, 'R', 'F', 0, 0};
    EXPECT_EQ(EncodeGlobals(g), want);
    EXPECT_EQ(EncodeGlobals(NamedValueList{}), Bytes({'R', 'F', 0, 0}));
}

TEST(GlobalFile, ReadsBackAndSurvivesDamage) {
    NamedValueList g;
    g.AppendInt("flag", -7);
    g.Append("f").SetFloat(2.5f);
    g.AppendString("name", std::string("\x89\xd4", 2));
    g.AppendString("empty", "");
    const std::vector<uint8_t> bytes = EncodeGlobals(g);
    const NamedValueList back = DecodeGlobals(bytes);
    ASSERT_EQ(back.size(), 4u);
    EXPECT_EQ(back.Find("flag")->i, -7);
    EXPECT_FLOAT_EQ(back.Find("f")->f, 2.5f);
    EXPECT_EQ(back.Find("name")->s, std::string("\x89\xd4", 2));
    EXPECT_EQ(back.Find("empty")->tag, kTagString);
    // Every cut of the file reads as the records that are whole; no read goes past the bytes.
    for (size_t n = 0; n < bytes.size(); ++n) {
        const NamedValueList part = DecodeGlobals(std::span(bytes).first(n));
        EXPECT_LE(part.size(), 4u) << n;
        size_t i = 0;
        for (const NamedValue& v : part) EXPECT_EQ(v.name, std::next(back.begin(), i++)->name) << n;
    }
    // A record of an unknown type ends the reading.
    std::vector<uint8_t> odd = {S('x'), kEnd, 0, 0, '?', 0, 0, 0, 1, 0, 0, 0, 'R', 'F', 0, 0};
    EXPECT_TRUE(DecodeGlobals(odd).empty());
}

TEST(ReadMarkFile, LayoutAndDamage) {
    NamedValueList m;
    m.AppendInt("START,START,", 12);
    m.AppendInt("A,B,c", 3);
    const std::vector<uint8_t> bytes = EncodeReadMarks(m);
    std::vector<uint8_t> want;
    for (char c : std::string("START,START,")) want.push_back(static_cast<uint8_t>(c));
    want.insert(want.end(), {0,   0, 0, 0, '%', 0, 0, 0, 12, 0, 0, 0, 'A', ',', 'B', ',',
                             'c', 0, 0, 0, '%', 0, 0, 0, 3,  0, 0, 0, 0,   0,   0,   0});
    EXPECT_EQ(bytes, want);
    const NamedValueList back = DecodeReadMarks(bytes);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back.Find("A,B,c")->i, 3);
    for (size_t n = 0; n < bytes.size(); ++n)
        EXPECT_LE(DecodeReadMarks(std::span(bytes).first(n)).size(), 2u);
    // A key with no terminator before the end of the file adds nothing.
    EXPECT_TRUE(DecodeReadMarks(Bytes({'a', 'b', 'c', 'd'})).empty());
}

struct Folder {
    Folder() {
        platform::RunOptions o;
        o.headless = true;
        o.traceFile = dir / "trace.txt";
        platform = platform::CreateHeadlessPlatform(o);
        std::filesystem::create_directories(dir / "save");
    }
    qortest::TempDir dir;
    std::unique_ptr<platform::Platform> platform;
};

TEST(GlobalFiles, FirstStartCreatesThemAndAWriteReplacesWhole) {
    Folder f;
    NamedValueList g, m;
    g.AppendInt("kept", 1);
    ASSERT_TRUE(LoadGlobals(*f.platform, f.dir.str(), g));
    ASSERT_TRUE(LoadReadMarks(*f.platform, f.dir.str(), m));
    EXPECT_EQ(qortest::ReadFile(f.dir / "save/global.dat"), std::string("RF\0\0", 4));
    EXPECT_EQ(qortest::ReadFile(f.dir / "save/readal.dat"), "");
    EXPECT_EQ(g.size(), 1u) << "a missing file leaves the list as it is";

    g.AppendString("s", std::string(100000, 'x'));  // more than the old fixed buffer held
    ASSERT_TRUE(SaveGlobals(*f.platform, f.dir.str(), g));
    NamedValueList again;
    ASSERT_TRUE(LoadGlobals(*f.platform, f.dir.str(), again));
    EXPECT_EQ(again.Find("s")->s.size(), 100000u);

    // A write that cannot happen reports and leaves the old file.
    std::filesystem::remove(f.dir / "save/readal.dat");
    std::filesystem::create_directories(f.dir / "save/readal.dat");
    m.AppendInt("k", 1);
    EXPECT_FALSE(SaveReadMarks(*f.platform, f.dir.str(), m));
    EXPECT_NE(
        qortest::ReadFile(f.dir / "trace.txt").find("box 確認|既読情報のセーブに失敗しました。"),
        std::string::npos);
}

}  // namespace
