// Saved games through the whole engine: every layer's records saved and loaded back into a fresh
// engine, the quick slot from the script, a damaged slot, and the staged load.
#include <gtest/gtest.h>

#include "app/engine_rig.h"
#include "golden_image.h"
#include "persistence/save_slots.h"

namespace {

using qortest::EngineRig;

std::string Picture(int w, int h, uint32_t argb) {
    const qor::RgbaImage image{w, h, std::vector<uint32_t>(size_t(w) * h, argb)};
    const std::vector<uint8_t> bytes = qor::EncodePicture(32, image).file;
    return std::string(bytes.begin(), bytes.end());
}

// A scene with something in every table: a window with a frame, both icons and a button, sprites,
// buttons with labels, gauges, a queue and a stack, nested calls, weather, and a choice waiting.
void MakeRichGame(EngineRig& rig) {
    for (const char* name : {"frame", "icon", "page", "wbtn", "bg", "chara", "b"})
        qortest::WriteFile(rig.game + "/grp/" + name + ".abm", Picture(60, 180, 0xC0406080));
    rig.Tone("bgm/theme.wav", 3);
    rig.Script("SUB",
               "::START\n::SUBS\n^jsb(inner)\n^ret\n:inner\nvar %i\n"
               "^wh(%i<3)\n%i=%i+1\n^if(%i==2)\n"
               "/はい/いいえ//\n^endi\n^endw\n^ret\n::END\n");
    std::string s = qortest::kWindowSetup;
    s.insert(s.rfind("wndon"),
             "wnd(0,FRM,\"frame\",4,6)\nwnd(0,FP,\"icon\",-1,-1)\nwnd(0,PP,\"page\")\n"
             "wnd(0,BTN,\"wbtn\",\"calllog\",600,140,\"\",0,0)\n");
    rig.Script("START",
               s + "spr(3)\nbgon(\"bg\",0,0)\nchon(1,\"chara\",100,40,0,0)\n"
                   "btn(2)\nbtnset(1,\"b\",300,200,\"ラベル\",8,4)\ngg(1)\ngg(0,1,200,10)\n"
                   "gg(0,2,40,40)\ngg(0,4,100)\ngg(0,8,30)\nggon(0,0)\nfall(1)\n"
                   "var %n,$s\n%n=7\n$s=\"文字\"\nque(\"q\",1)\nenque(\"q\",\"二\")\nstack(\"k\")\n"
                   "bgmon(\"theme\",0)\nmemo(\"めも\")\n「ひとこと。」\n\n"
                   "^gsb(SUB.SUBS)\n^ret\n::END\n");
}

// The sections in which two saves differ, by name.
std::string Differences(const qor::SaveFile& a, const qor::SaveFile& b) {
    std::string out;
    auto check = [&out](bool same, const char* name) {
        if (!same) out += std::string(out.empty() ? "" : ", ") + name;
    };
    check(a.header == b.header, "header");
    check(a.texts == b.texts, "texts");
    check(a.channels == b.channels, "channels");
    check(a.state == b.state, "state");
    check(a.frames == b.frames, "frames");
    check(a.choices == b.choices, "choices");
    check(a.windows == b.windows, "windows");
    check(a.sprites == b.sprites, "sprites");
    check(a.effects == b.effects, "effects");
    check(a.buttons == b.buttons, "buttons");
    check(a.gauges == b.gauges, "gauges");
    check(EncodeSaveFile(a).bytes == EncodeSaveFile(b).bytes, "file");
    return out;
}

// Everything but what a load gives back differently on purpose: the box opacity comes from the
// settings, and the step flag is not read back.
qor::SaveFile Comparable(qor::SaveFile f) {
    for (qor::SavedWindow& w : f.windows) w.boxOpacity = w.boxColour.fourth = 0;
    f.state.stepFlag = 0;
    return f;
}

// The save reader's fuzz target starts from real saves too: this file, as the engine wrote it, is
// one of its seeds (QOR_UPDATE_GOLDEN=1 writes it again).
void ExpectSeed(const std::string& name, const std::string& written) {
    const std::string seed =
        std::string(QOR_SOURCE_DIR) + "/tests/fuzz/corpus/save/" + name + ".sav";
    if (qortest::UpdatingGolden()) qortest::WriteFile(seed, qortest::ReadFile(written));
    EXPECT_EQ(qortest::ReadFile(seed), qortest::ReadFile(written))
        << seed << " (QOR_UPDATE_GOLDEN=1 writes it)";
}

TEST(SavedGames, EveryLayerComesBackIntoAFreshEngine) {
    EngineRig rig;
    MakeRichGame(rig);
    rig.Play({"0 move 10 10", "500 click 400 300"}, 1500);
    ASSERT_EQ(rig.core().Frame().waitState, qor::kWaitChoice) << "the choice waits";
    const qor::SaveFile saved = rig.engine().CurrentSave();
    ASSERT_TRUE(rig.engine().SaveGame(3, {}));
    ExpectSeed("engine-rich", rig.game + "/" + qor::SaveSlotFileNames(3)->save);
    ASSERT_FALSE(saved.frames.size() < 4) << "top, gsb, jsb and wh";
    ASSERT_EQ(saved.choices.size(), 2u);
    ASSERT_NE(saved.effects.weatherState, 0);

    // A fresh engine whose scenario has made its tables (as a title screen would have), then
    // the load.
    ASSERT_TRUE(rig.Start({"0 move 10 10"}, 3000));
    rig.RunUntil(300);
    ASSERT_TRUE(rig.engine().LoadGame(3, false));
    rig.Run();
    EXPECT_EQ(Differences(Comparable(rig.engine().CurrentSave()), Comparable(saved)), "");
    EXPECT_EQ(rig.core().Frame().waitState, qor::kWaitChoice) << "the fade gave the wait back";
    const std::vector<std::string> sounds = rig.Events("sound");
    EXPECT_NE(std::find(sounds.begin(), sounds.end(), "0 play theme.wav"), sounds.end())
        << "the music is asked for again";
    EXPECT_EQ(rig.engine().text.State().backlog.size(), 1u) << "the backlog holds the page only";
}

// "float" 7 saves the quick slot; a second run's "float" 8 loads it and the script goes on after
// the saving statement with its variables back. A damaged quick slot says so and the script goes
// on.
TEST(SavedGames, QuickSaveAndQuickLoadFromTheScript) {
    EngineRig rig;
    rig.Script("START",
               std::string(qortest::kWindowSetup) +
                   "%dbg=1\nvar %v\nglobal(%run,-1)\n^if(%reg==-1)\nglobal(%run,1)\n%v=42\n"
                   "float(7,\"\")\ndebug(%v)\n^ret\n^endi\nfloat(8,\"\")\n"
                   "debug(\"続き\")\n^ret\n::END\n");
    rig.Play({}, 2000);
    EXPECT_TRUE(std::filesystem::exists(rig.game + "/save/file101.dat"));
    EXPECT_TRUE(std::filesystem::exists(rig.game + "/save/file101c.dat"));
    EXPECT_EQ(std::filesystem::file_size(rig.game + "/save/file101c.dat"), 400u * 300 * 4);
    EXPECT_EQ(rig.Events("mode"), (std::vector<std::string>{"quicksave", "quicksave end 101"}));

    rig.Play({}, 2000);
    std::vector<std::string> boxes = rig.Events("box");
    EXPECT_NE(std::find(boxes.begin(), boxes.end(), "確認|ロードします。よろしいですか？"),
              boxes.end());
    EXPECT_NE(
        std::find(boxes.begin(), boxes.end(), "debugコマンド実行|整数変数 v の値は 42 です。"),
        boxes.end())
        << "the loaded game went on after its float(7)";
    EXPECT_EQ(std::find(boxes.begin(), boxes.end(), "debugコマンド実行|続き"), boxes.end());

    qortest::WriteFile(rig.game + "/save/file101.dat", std::string("\x01\0\0\0garbage", 11));
    rig.Play({}, 2000);
    boxes = rig.Events("box");
    EXPECT_NE(std::find(boxes.begin(), boxes.end(), "エラー|ロードに失敗しました。"), boxes.end());
    EXPECT_NE(std::find(boxes.begin(), boxes.end(), "debugコマンド実行|続き"), boxes.end())
        << "a failed load lets the script go on";
}

// A save whose script position is gone (the script changed since) is refused before anything
// changes.
TEST(SavedGames, ASaveOfAVanishedLineChangesNothing) {
    EngineRig rig;
    rig.Script("START",
               std::string(qortest::kWindowSetup) + "文その一。\n\n文その二。\n\n^ret\n::END\n");
    rig.Play({"0 move 10 10", "500 click 400 300"}, 1000);
    ASSERT_TRUE(rig.engine().SaveGame(0, {}));
    rig.Script("START", "::START\n^ret\n::END\n");
    ASSERT_TRUE(rig.Start({"0 move 10 10"}, 1000));
    rig.core().FrameLoopPass();
    const qor::SaveFile before = rig.engine().CurrentSave();
    EXPECT_FALSE(rig.engine().LoadGame(0, false));
    EXPECT_EQ(rig.engine().CurrentSave(), before);
    rig.Run();
    const std::vector<std::string> boxes = rig.Events("box");
    ASSERT_FALSE(boxes.empty());
    EXPECT_NE(std::find(boxes.begin(), boxes.end(), "ロード|ロードできませんでした。"),
              boxes.end());
}

// A damaged slot (cut short, a wrong marker, a count past its end) says so and changes nothing.
TEST(SavedGames, ADamagedSlotChangesNothing) {
    EngineRig rig;
    MakeRichGame(rig);
    rig.Play({"0 move 10 10", "500 click 400 300"}, 1500);
    ASSERT_TRUE(rig.engine().SaveGame(0, {}));
    const std::string file = rig.game + "/" + qor::SaveSlotFileNames(0)->save;
    const std::string whole = qortest::ReadFile(file);
    std::string marker = whole;
    marker[marker.size() / 2] ^= 0x5a;
    std::string count = whole;
    count.replace(count.size() - 8, 4, "\xff\xff\x00\x00");
    for (const std::string& damaged :
         {whole.substr(0, 4), whole.substr(0, 300), whole.substr(0, whole.size() / 2),
          whole.substr(0, whole.size() - 1), marker, count}) {
        SCOPED_TRACE(damaged.size());
        ASSERT_TRUE(rig.Start({"0 move 10 10"}, 1000));
        rig.RunUntil(300);
        const qor::SaveFile before = rig.engine().CurrentSave();
        qortest::WriteFile(file, damaged);
        if (qor::DecodeSaveFile(std::vector<uint8_t>(damaged.begin(), damaged.end())).ok()) {
            ADD_FAILURE() << "the damage must be one the reader finds";
            continue;
        }
        EXPECT_FALSE(rig.engine().LoadGame(0, false));
        EXPECT_EQ(rig.engine().CurrentSave(), before);
        rig.Run();
        const std::vector<std::string> boxes = rig.Events("box");
        EXPECT_NE(std::find(boxes.begin(), boxes.end(), "エラー|ロードに失敗しました。"),
                  boxes.end());
    }
}

// A memo longer than its field is cut at a character and the cut is said in a debug box.
TEST(SavedGames, AMemoTooLongIsCutAndSaid) {
    EngineRig rig;
    rig.Script("START", std::string(qortest::kWindowSetup) + "memo(\"" + std::string(60, 'm') +
                            "あいう\")\nfloat(7,\"\")\n^ret\n::END\n");
    rig.Play({}, 1000);
    const std::vector<std::string> boxes = rig.Events("box");
    EXPECT_NE(std::find(boxes.begin(), boxes.end(),
                        "デバッグ|セーブデータに収まらない値を切り詰めました。\\n"
                        "header, memo: cut to 62 of 66 bytes"),
              boxes.end());
}

}  // namespace
