// The settings file: its layout, the face name that moves the fields behind it, files too short
// or too long, the first start, and the file's lock held by another program.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "app/engine_rig.h"
#include "golden_image.h"
#include "persistence/system_settings.h"
#include "test_support.h"

namespace {

using namespace qor;
using namespace std::chrono_literals;

int32_t WordAt(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<int32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 |
                                static_cast<uint32_t>(b[at + 3]) << 24);
}

// Settings unlike the defaults in every field, so that a field read from the wrong place shows.
SystemSettings Distinct() {
    SystemSettings s;
    s.windowed = 0;
    s.windowedWidth = 1280;
    s.windowedHeight = 1024;
    s.musicOn = 0;
    s.effectsOff = 1;
    s.musicVolume = 11;
    s.voiceVolume = 22;
    s.effectVolume = 33;
    s.textSpeed = 1;
    s.antiAlias = 0;
    s.skipReadOnly = 0;
    s.fontSize = 24;
    s.fadeMusic = 0;
    s.stopVoiceOnClick = 1;
    s.voiceGroups = 2;
    s.autoAdvance = 1;
    s.autoCharWaitMs = 120;
    s.autoAddedWaitS = 4;
    s.autoMinWaitS = 9;
    s.noWaitWithoutVoice = 1;
    s.windowOpacity = 55;
    s.fullScreenMethod = 1;
    s.cursorMovement = 1;
    for (int i = 0; i < 128; ++i) {
        s.characterVolume[i] = i % 101;
        s.characterOn[i] = i % 3 == 0 ? 0 : 1;
    }
    return s;
}

void ExpectSame(const SystemSettings& a, const SystemSettings& b) {
    EXPECT_EQ(EncodeSystemSettings(a), EncodeSystemSettings(b));
    EXPECT_EQ(a.faceName, b.faceName);
}

TEST(SettingsRecord, FaceNamesOfEveryLengthMoveTheFieldsBehindThem) {
    struct Case {
        std::string name;
        size_t fontSizeAt;
    } cases[] = {
        {"", 0x38},
        {"Abcd", 0x3C},
        {"Abcdefgh", 0x40},
        {Sjis("ＭＳ ゴシック"), 0x44},  // 13 bytes
        {std::string(31, 'x'), 0x54},
        {Sjis("かなのフォント"), 0x44},  // 14 bytes of kana
    };
    for (const Case& c : cases) {
        SystemSettings s = Distinct();
        s.faceName = c.name;
        const std::vector<uint8_t> bytes = EncodeSystemSettings(s);
        ASSERT_EQ(bytes.size(), kSettingsRecordBytes) << c.name;
        EXPECT_EQ(std::string(bytes.begin() + 0x34, bytes.begin() + 0x34 + c.name.size()), c.name);
        // The name's zero and the padding up to the next word.
        for (size_t i = 0x34 + c.name.size(); i < c.fontSizeAt; ++i) EXPECT_EQ(bytes[i], 0) << i;
        EXPECT_EQ(WordAt(bytes, c.fontSizeAt), 24) << c.name;
        EXPECT_EQ(WordAt(bytes, c.fontSizeAt + 0x30), 1) << "cursor movement of " << c.name;
        EXPECT_EQ(WordAt(bytes, c.fontSizeAt + 0x34 + 4 * 50), 50) << "character volume 50";
        EXPECT_EQ(WordAt(bytes, c.fontSizeAt + 0x234), 0) << "character on 0";
        for (size_t i = c.fontSizeAt + 0x434; i < kSettingsRecordBytes; ++i)
            ASSERT_EQ(bytes[i], 0) << c.name << " at " << i;
        SystemSettings back;
        DecodeSystemSettings(bytes, back);
        ExpectSame(back, s);
    }
}

TEST(SettingsRecord, ANameTooLongIsCutWhereNoCharacterSplits) {
    SystemSettings s = Distinct();
    s.faceName = "x" + Sjis("ゴシック体のとても長い名前です");  // 29 bytes after one
    s.faceName += Sjis("だ");                                   // 33 bytes
    SystemSettings back;
    DecodeSystemSettings(EncodeSystemSettings(s), back);
    EXPECT_EQ(back.faceName, s.faceName.substr(0, 31));
    EXPECT_EQ(back.fontSize, 24);
}

TEST(SettingsRecord, WhatAFileLacksOrHoldsOutOfRangeKeepsItsValue) {
    const std::vector<uint8_t> full = EncodeSystemSettings(Distinct());
    // A file of 100 bytes: the fields up to the added wait are read.
    SystemSettings s;
    DecodeSystemSettings(std::span(full).first(100), s);
    EXPECT_EQ(s.windowed, 0);
    EXPECT_EQ(s.musicVolume, 11);
    EXPECT_EQ(s.fontSize, 24);
    EXPECT_EQ(s.autoAddedWaitS, 4);  // 0x60..0x63, the last whole word
    EXPECT_EQ(s.autoMinWaitS, 0) << "beyond the end: the default";
    EXPECT_EQ(s.characterOn, SystemSettings().characterOn) << "every voice stays on";
    EXPECT_EQ(s.characterVolume, SystemSettings().characterVolume);
    // Every cut keeps the defaults behind it; none reads past the bytes.
    for (size_t n = 0; n <= full.size(); ++n) {
        SystemSettings cut;
        DecodeSystemSettings(std::span(full).first(n), cut);
        if (n < 0x34) {
            EXPECT_EQ(cut.faceName, SystemSettings().faceName) << n;
        }
        if (n < 0x48) {
            EXPECT_EQ(cut.fontSize, 20) << n;
        }
    }
    // A name with no zero in its 32 bytes: neither it nor what follows can be placed.
    std::vector<uint8_t> noZero = full;
    std::fill(noZero.begin() + 0x34, noZero.begin() + 0x54, 'A');
    SystemSettings n;
    DecodeSystemSettings(noZero, n);
    EXPECT_EQ(n.faceName, SystemSettings().faceName);
    EXPECT_EQ(n.fontSize, 20);
    EXPECT_EQ(n.textSpeed, 1) << "the fields before the name are read";
    // Values outside their ranges.
    std::vector<uint8_t> odd = full;
    auto put = [&](size_t at, int32_t v) {
        for (int i = 0; i < 4; ++i) odd[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    put(0x28, 9);    // text speed
    put(0x1C, 101);  // music volume
    put(0x44, 0);    // font size
    SystemSettings o;
    DecodeSystemSettings(odd, o);
    EXPECT_EQ(o.textSpeed, 3);
    EXPECT_EQ(o.musicVolume, 70);
    EXPECT_EQ(o.fontSize, 20);
    EXPECT_EQ(o.voiceVolume, 22) << "the others are read";
}

// ---- the file in a game's save folder ----

class SettingsFile : public ::testing::Test {
  protected:
    std::string Path() const { return rig.game + "/save/system.dat"; }
    std::vector<uint8_t> FileBytes() const {
        const std::string s = qortest::ReadFile(Path());
        return {s.begin(), s.end()};
    }
    void Put(const std::vector<uint8_t>& bytes) {
        qortest::WriteFile(Path(), std::string(bytes.begin(), bytes.end()));
    }
    // A run of the idle game until `ms`, with the input lines given.
    void Play(const std::vector<std::string>& input = {}, uint32_t ms = 500) {
        rig.Script("START", "::START\n:idle\nwait(100000)\n^jp(idle)\n::END\n");
        rig.Play(input, ms);
    }
    qortest::EngineRig rig;
};

TEST_F(SettingsFile, TheFirstStartWritesTheDefaultsAtTheDesktopsSize) {
    Play();
    const std::vector<uint8_t> bytes = FileBytes();
    const std::string golden = std::string(QOR_SOURCE_DIR) + "/tests/settings/first-start.dat";
    if (qortest::UpdatingGolden())
        qortest::WriteFile(golden, std::string(bytes.begin(), bytes.end()));
    EXPECT_EQ(qortest::ReadFile(golden), qortest::ReadFile(Path()));
    ASSERT_EQ(bytes.size(), kSettingsRecordBytes);
    EXPECT_EQ(WordAt(bytes, 4), 1920);  // the headless desktop
    EXPECT_EQ(WordAt(bytes, 8), 1080);
    EXPECT_EQ(WordAt(bytes, 0x44), 20);
    EXPECT_EQ(WordAt(bytes, 0x54), 3) << "both voice groups";
    EXPECT_TRUE(rig.Events("box").empty());
}

TEST_F(SettingsFile, ALongFileIsReadAsItsRecordAndWrittenBackWhole) {
    std::vector<uint8_t> bytes = EncodeSystemSettings(Distinct());
    bytes.resize(2000, 0xEE);
    Put(bytes);
    Play();
    EXPECT_EQ(rig.engine().settings.musicVolume, 11);
    EXPECT_EQ(rig.engine().text.State().speedLevel, 1);
    bytes.resize(kSettingsRecordBytes);
    EXPECT_EQ(FileBytes(), bytes);
}

TEST_F(SettingsFile, AShortFileKeepsTheDefaultsAndIsWrittenBackWhole) {
    const std::vector<uint8_t> full = EncodeSystemSettings(Distinct());
    Put(std::vector<uint8_t>(full.begin(), full.begin() + 0x30));  // up to the skip setting
    Play();
    const Engine& e = rig.engine();
    EXPECT_EQ(e.settings.musicVolume, 11);
    EXPECT_EQ(e.sound.settings.characterOn, SystemSettings().characterOn);
    EXPECT_EQ(e.text.State().fontSize, 20);
    SystemSettings want = SystemSettings();
    DecodeSystemSettings(std::span(full).first(0x30), want);
    EXPECT_EQ(FileBytes(), EncodeSystemSettings(want));
}

TEST_F(SettingsFile, AnotherProgramHoldingTheFileChangesNothing) {
    Put(EncodeSystemSettings(Distinct()));
    const std::vector<uint8_t> before = FileBytes();
    // The helper holds the file's lock while the player starts and ends.
    qortest::RunCommand(
        "python3 -c 'import fcntl, sys, time; f = open(sys.argv[1]); "
        "fcntl.flock(f, fcntl.LOCK_EX); time.sleep(30)' " +
        Path() + " & echo $! > " + (rig.dir / "helper.pid"));
    struct Kill {
        std::string pidFile;
        ~Kill() { qortest::RunCommand("kill $(cat " + pidFile + ") 2>/dev/null"); }
    } kill{rig.dir / "helper.pid"};
    ASSERT_TRUE(qortest::WaitFor(
        [&] { return qortest::RunCommand("flock -n " + Path() + " true") != 0; }, 5s));
    Play({"100 menu 32982"});
    const std::vector<std::string> boxes = rig.Events("box");
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0], "エラー|システム情報のロードに失敗しました。");
    EXPECT_EQ(boxes[1], "確認|システム情報のセーブに失敗しました。");
    EXPECT_EQ(rig.engine().settings.musicVolume, 70) << "the program-start values";
    EXPECT_EQ(FileBytes(), before);
}

// The headless runner: menu commands from its input file, and the file they leave.
TEST(SettingsRun, MenuCommandsOfTheInputFileAreKeptInTheSettingsFile) {
    qortest::TempDir dir;
    const std::string game = dir / "game";
    qortest::MakeIdleGame(game);
    qortest::WriteFile(dir / "in.txt", "100 menu 32981\n200 menu 107\n");
    auto run = [&](const std::string& options) {
        return qortest::RunCommand(qortest::QorBinary() + " --headless --until 1000 --trace " +
                                   (dir / "t.txt") + " " + options + " " + game +
                                   " >/dev/null 2>&1");
    };
    ASSERT_EQ(run("--input " + (dir / "in.txt")), 0);
    EXPECT_NE(qortest::ReadFile(dir / "t.txt").find("menu 32981"), std::string::npos);
    const std::string file = qortest::ReadFile(game + "/save/system.dat");
    const std::vector<uint8_t> bytes(file.begin(), file.end());
    ASSERT_EQ(bytes.size(), kSettingsRecordBytes);
    EXPECT_EQ(WordAt(bytes, 0x28), 0) << "text speed slow";
    EXPECT_EQ(WordAt(bytes, 0x18), 1) << "effects off";
    // A short file: what it holds is read, the rest keeps the defaults, and it is written whole.
    qortest::WriteFile(game + "/save/system.dat", file.substr(0, 0x2C));
    ASSERT_EQ(run(""), 0);
    const std::string again = qortest::ReadFile(game + "/save/system.dat");
    SystemSettings want;
    want.windowedWidth = 1920;
    want.windowedHeight = 1080;
    want.textSpeed = 0;
    want.effectsOff = 1;
    EXPECT_EQ(std::vector<uint8_t>(again.begin(), again.end()), EncodeSystemSettings(want));
}

}  // namespace
