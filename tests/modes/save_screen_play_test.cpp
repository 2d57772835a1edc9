// The save and load screens in the whole engine, driven by the headless runner's input: a slot
// saved with a typed comment and loaded back, the screen with two filled rows and the preview
// (golden picture), a close inside the screen, the screens while saving is off, and the "float"
// entries that open a document or do nothing.
#include <fcntl.h>
#include <sys/stat.h>

#include <cstdlib>

#include "app/engine_rig.h"
#include "golden_image.h"
#include "graphics/picture_writer.h"
#include "persistence/save_slots.h"

namespace {

using namespace qortest;
using Lines = std::vector<std::string>;

// Pictures for the screens: a gradient behind, parts with a border in three shades for their
// three looks, an orange newest mark, and a panel with its two buttons.
void AddSaveScreenPictures(const std::string& game) {
    auto put = [&](const std::string& name, int kind, const qor::RgbaImage& image) {
        const std::vector<uint8_t> bytes = qor::EncodePicture(kind, image).file;
        WriteFile(game + "/grp/" + name, std::string(bytes.begin(), bytes.end()));
    };
    auto box = [](qor::RgbaImage& im, int x, int y, int w, int h, uint32_t fill) {
        for (int j = y; j < y + h; ++j)
            for (int i = x; i < x + w; ++i) {
                const bool edge = i == x || j == y || i == x + w - 1 || j == y + h - 1;
                im.pixels[size_t(j) * im.width + i] = edge ? 0xFFD0D8F0 : fill;
            }
    };
    const uint32_t looks[3] = {0xE0203058, 0xE04060B0, 0xE0182444};
    for (const std::string s : {"save", "load"}) {
        qor::RgbaImage back{800, 600, std::vector<uint32_t>(800 * 600)};
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x)
                back.pixels[size_t(y) * 800 + x] =
                    0xFF000000 | uint32_t(20 + y / 8) << 8 | uint32_t(60 + y / 5 + x / 40);
        put(s + "_bk.bmp", 24, back);
        qor::RgbaImage chip{504, 240, std::vector<uint32_t>(504 * 240, 0)};
        for (int look = 0; look < 3; ++look) {
            box(chip, 0, 48 * look, 368, 48, looks[look]);
            box(chip, 368, 40 * look, 136, 40, looks[look]);
            for (int p = 0; p < 10; ++p) box(chip, 40 * p, 144 + 32 * look, 40, 32, looks[look]);
        }
        box(chip, 368, 120, 48, 24, 0xFFF0A040);
        put(s + "_cp.abm", 32, chip);
        qor::RgbaImage yn{336, 304, std::vector<uint32_t>(336 * 304, 0)};
        box(yn, 0, 0, 336, 184, 0xF0283050);
        for (int look = 0; look < 3; ++look)
            for (int b = 0; b < 2; ++b) box(yn, 136 * b, 184 + 40 * look, 136, 40, looks[look]);
        put(s + "_yn.abm", 32, yn);
    }
}

constexpr const char* kGame =
    "memo(\"最初の場面\")\n"
    "一つ目の文です。\n"
    "memo(\"次の場面\")\n"
    "二つ目の文です。\n"
    "::END\n";

struct PlayRig : EngineRig {
    PlayRig() {
        setenv("TZ", "JST-9", 1);
        AddSaveScreenPictures(game);
        Script("START", std::string(kWindowSetup) + kGame);
    }
    void SetTime(int slot, int64_t seconds) {
        const std::string path = game + "/" + qor::SaveSlotFileNames(slot)->save;
        const timespec times[2] = {{seconds, 0}, {seconds, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
    }
};

// Row r's centre, the yes button's.
std::string At(int r) {
    return std::to_string(429 + 184) + " " + std::to_string(46 + 50 * r + 24);
}
const std::string kYes = "321 327";

TEST(SaveScreenPlay, ASlotSavedWithATypedCommentLoadsBack) {
    PlayRig rig;
    rig.Play({"3000 key z",
              // Row 0: the memo offered, replaced by what is typed, Enter, Enter.
              "3400 move " + At(0), "3500 click " + At(0), "4000 text 駅にて", "4500 key enter",
              "5000 key enter",
              // Row 1: a composition that is given up, then a kanji, and yes by the mouse.
              "5400 move " + At(1), "5500 click " + At(1), "6000 compose ゆき", "6200 compose ",
              "6300 text 雪", "6600 click " + kYes, "7200 rclick",
              // The load screen loads row 0.
              "8000 key x", "8400 move " + At(0), "8500 click " + At(0), "9000 click " + kYes},
             11000);
    EXPECT_EQ(rig.Events("mode"), (Lines{"save", "save end 2", "load", "load end 1"}));
    EXPECT_EQ(rig.Events("box"), Lines{});
    const qor::CSaveMode& screen = rig.engine().saveMode;
    EXPECT_EQ(screen.Row(0).comment, qor::Sjis("駅にて"));
    EXPECT_EQ(screen.Row(0).memo, qor::Sjis("最初の場面"));
    EXPECT_EQ(screen.Row(1).comment, qor::Sjis("雪"));
    for (int r : {0, 1}) {
        EXPECT_TRUE(screen.Row(r).exists) << r;
        EXPECT_EQ(screen.Row(r).dateLine.find("----"), std::string::npos) << r;
    }
    EXPECT_EQ(rig.engine().script.memoText, qor::Sjis("最初の場面")) << "the game of row 0 is back";
}

TEST(SaveScreenPlay, TheScreenWithTwoFilledRowsAndThePreview) {
    PlayRig rig;
    rig.Play({"3000 key z", "3400 move " + At(0), "3500 click " + At(0), "4000 text 駅にて",
              "4500 click " + kYes, "5000 move " + At(1), "5100 click " + At(1),
              "5600 click " + kYes, "6000 rclick"},
             7000);
    ASSERT_EQ(rig.Events("mode"), (Lines{"save", "save end 2"}));
    rig.SetTime(0, 1715000000);
    rig.SetTime(1, 1715000060);
    const std::string shot = rig.dir / "shot.png";
    rig.shots = {{4000, shot}};
    rig.Play({"3000 key z", "3400 move " + At(0)}, 4500);
    const auto png = qor::platform::ReadPng(shot);
    ASSERT_TRUE(png);
    EXPECT_TRUE(MatchesGolden("modes-save-screen", png->pixels.data(), 800, 600, 800));
}

TEST(SaveScreenPlay, ACloseEndsTheScreenAndAsksThenTheScreenOpensAgain) {
    PlayRig rig;
    rig.answer = qor::platform::AnswerPolicy::No;
    rig.Play({"3000 key z", "3500 close", "4500 key z", "5000 rclick"}, 6000);
    EXPECT_EQ(rig.Events("mode"), (Lines{"save", "save end -1", "save", "save end 0"}));
    EXPECT_EQ(rig.Events("box"), Lines{"確認|終了してもよろしいですか？"});
}

TEST(SaveScreenPlay, WhileSavingIsOffTheScreensDoNotOpen) {
    EngineRig rig;
    AddSaveScreenPictures(rig.game);
    // Saving can be switched off only in play mode 0.
    std::string setup = kWindowSetup;
    setup.erase(setup.find("mode(1)\n"), 8);
    rig.Script("START",
               setup + "savedisable\nloaddisable\nfloat(1)\nfloat(2)\nひとこと。\n::END\n");
    rig.Play({"3000 key z", "3500 key x"}, 5000);
    EXPECT_EQ(rig.Events("mode"), Lines{});
    EXPECT_EQ(rig.Events("box"), Lines{});
    EXPECT_FALSE(std::filesystem::exists(rig.game + "/save/file01.dat"));
}

TEST(SaveScreenPlay, FloatOpensAddressesAndGameFilesOnlyAndNineDoesNothing) {
    EngineRig rig;
    WriteFile(rig.game + "/manual.txt", "read me");
    rig.Script("START",
               "::START\n"
               "float(11,\"https://example.com/page\")\n"
               "float(11,\"HTTP://EXAMPLE.COM\")\n"
               "float(11,\"manual.txt\")\n"
               "float(11,\"../outside.txt\")\n"
               "float(11,\"/etc/passwd\")\n"
               "float(11,\"missing.txt\")\n"
               "float(9)\n"
               "float(10)\n"
               "wait(100000)\n"
               "::END\n");
    rig.Play({}, 2000);
    EXPECT_EQ(rig.Events("open"),
              (Lines{"https://example.com/page", "HTTP://EXAMPLE.COM", rig.game + "/manual.txt"}));
    const Lines refused{"エラー|開くことができません：../outside.txt",
                        "エラー|開くことができません：/etc/passwd",
                        "エラー|開くことができません：missing.txt"};
    EXPECT_EQ(rig.Events("box"), refused);
    EXPECT_EQ(rig.Events("mode"), Lines{});
}

}  // namespace
