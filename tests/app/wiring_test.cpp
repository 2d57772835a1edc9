// The layers joined in one running engine: skipping by Ctrl and V from click and page waits, the
// skip window button, the window after a screen effect, the sound commands' script variables, the
// voice of a skipped line, "btnenable" ending a skip, and the player's settings reaching the
// layers.
#include <gtest/gtest.h>

#include "engine_rig.h"

namespace {

using qortest::EngineRig;
using qortest::kWindowSetup;

constexpr const char* kNumbers[] = {"一", "二", "三", "四", "五", "六", "七", "八", "九", "十"};

// Ten texts; the third and the seventh end their pages. `tail` follows them.
std::string TenTexts(const std::string& tail) {
    std::string s = kWindowSetup;
    for (int i = 0; i < 10; ++i)
        s += std::string("文その") + kNumbers[i] + "。" + (i == 2 || i == 6 ? "\\f" : "") + "\n\n";
    return s + tail;
}

const std::string kEnd = "%dbg=1\ndebug(\"おわり\")\n^ret\n::END\n";

TEST(EngineWiring, CtrlAndVSkipReadTextFromClickAndPageWaits) {
    struct Case {
        const char* what;
        std::vector<std::string> input;
        int until;         // the end must come before this time
        int modeAtTheEnd;  // V skips on to the next choice; Ctrl's skip ends with the run
    } cases[] = {
        {"Ctrl held from the start", {"0 down ctrl"}, 500, qor::kAdvanceNormal},
        {"Ctrl at the first text's page wait", {"1000 down ctrl"}, 1200, qor::kAdvanceNormal},
        {"Ctrl at a click wait",
         {"500 click 400 300", "1000 down ctrl"},
         1200,
         qor::kAdvanceNormal},
        {"V at a page wait", {"1000 key v"}, 1300, qor::kAdvanceSkipToChoice},
        {"V at a click wait", {"500 click 400 300", "1000 key v"}, 1300, qor::kAdvanceSkipToChoice},
    };
    for (const Case& c : cases) {
        EngineRig rig;
        rig.Script("START", TenTexts(kEnd));
        rig.AllRead();
        rig.Play(c.input, 3000);
        EXPECT_EQ(rig.Events("text").size(), 10u) << c.what;
        const int end = rig.TimeOf("おわり");
        EXPECT_GE(end, 0) << c.what << ": the skip reaches the end of the script";
        EXPECT_LT(end, c.until) << c.what;
        EXPECT_EQ(rig.core().Frame().textAdvanceMode, c.modeAtTheEnd) << c.what;
        EXPECT_EQ(rig.core().Menu().IsChecked(qor::kMenuSkipToChoice),
                  c.modeAtTheEnd == qor::kAdvanceSkipToChoice)
            << c.what;
    }
}

TEST(EngineWiring, SkippingNewTextFollowsTheSkipSetting) {
    for (const int readOnly : {1, 0}) {
        EngineRig rig;
        rig.Script("START", TenTexts(kEnd));
        ASSERT_TRUE(rig.Start({"500 down ctrl"}, 3000));
        rig.core().Settings().skipReadOnly = readOnly;
        rig.Run();
        if (readOnly) {
            // The first text waits at its page end; the skip turns the page and stops at the next
            // text, which was never read.
            EXPECT_EQ(rig.Events("text").size(), 2u);
            EXPECT_EQ(rig.TimeOf("おわり"), -1);
        } else {
            EXPECT_EQ(rig.Events("text").size(), 10u);
            EXPECT_GE(rig.TimeOf("おわり"), 0) << "all text is skipped";
        }
    }
}

// Skip to choice from a click wait runs to the choice, and leaves the player in control: the
// choice is taken by the keys, and the text after it waits for a click again.
TEST(EngineWiring, VSkipsToTheChoiceAndThePlayerTakesIt) {
    EngineRig rig;
    rig.Script("START", TenTexts("/はい/いいえ//\n%dbg=1\ndebug(%reg)\n後の文。\n\n" + kEnd));
    rig.AllRead();
    rig.Play(
        {"500 key v", "1500 key down", "1600 key down", "1700 key enter", "2500 click 400 300"},
        4000);
    ASSERT_EQ(rig.Events("choice"), (std::vector<std::string>{"はい|いいえ"}));
    EXPECT_LT(rig.TimeOf("choice"), 700);
    const std::vector<std::string> boxes = rig.Events("box");
    EXPECT_NE(
        std::find(boxes.begin(), boxes.end(), "debugコマンド実行|整数変数 reg の値は 1 です。"),
        boxes.end());
    EXPECT_GT(rig.TimeOf("おわり"), 2500) << "the text after the choice waited for the click";
}

// A window button named "startskip" toggles skip to choice once, as the menu command does.
TEST(EngineWiring, TheStartskipButtonSkipsToTheChoice) {
    EngineRig rig;
    qortest::WriteFile(rig.game + "/grp/skipbtn.abm", [] {
        const qor::RgbaImage image{60, 90, std::vector<uint32_t>(60 * 90, 0xFF808080)};
        const std::vector<uint8_t> bytes = qor::EncodePicture(32, image).file;
        return std::string(bytes.begin(), bytes.end());
    }());
    std::string script = kWindowSetup;
    script += "wnd(0,BTN,\"skipbtn\",\"startskip\",680,140,\"\",0,0)\n";
    for (int i = 0; i < 6; ++i) script += std::string("文その") + kNumbers[i] + "。\n\n";
    script += "/はい/いいえ//\n" + kEnd;
    rig.Script("START", script);
    rig.AllRead();
    // The button's frame: window (20, 400) + (680, 140), 60 x 30 (three frames of 30).
    rig.Play({"0 move 10 10", "1000 move 710 555", "1100 click 710 555"}, 2000);
    EXPECT_EQ(rig.Events("text").size(), 6u);
    const int choice = rig.TimeOf("choice");
    EXPECT_GT(choice, 1100);
    EXPECT_LT(choice, 1300);
    EXPECT_EQ(rig.core().Frame().textAdvanceMode, qor::kAdvanceNormal) << "the choice ended it";
}

}  // namespace

namespace {

// The window's own look at a point of its frame, read off the front screen.
uint32_t FrontAt(EngineRig& rig, int x, int y) {
    return rig.core().FrontScreen()[y * 800 + x] & 0xFFFFFF;
}

// After "efex" the message window and its text are drawn again over the settled scene, so the next
// text types into the window, not onto the bare scene.
TEST(EngineWiring, TheWindowComesBackAfterAScreenEffect) {
    auto script = [] {
        std::string s = qortest::kWindowSetup;
        s.insert(s.rfind("wndon"), "wnd(0,FRM,\"wframe\",0,0)\n");
        return s + "文その一。\n\nefex(2,300,8)\n文その二。\n\n" + kEnd;
    };
    auto rig = [&](std::vector<std::string> input, uint32_t until) {
        auto r = std::make_unique<EngineRig>();
        qortest::WriteFile(r->game + "/grp/wframe.abm", [] {
            const qor::RgbaImage image{760, 180, std::vector<uint32_t>(760 * 180, 0xC0406080)};
            const std::vector<uint8_t> bytes = qor::EncodePicture(32, image).file;
            return std::string(bytes.begin(), bytes.end());
        }());
        r->Script("START", script());
        r->Play(input, until);
        return r;
    };
    auto before = rig({"0 move 10 10"}, 1000);
    auto after = rig({"0 move 10 10", "1000 click 400 300"}, 3000);
    ASSERT_EQ(after->Events("text").size(), 2u);
    const uint32_t frame = FrontAt(*before, 700, 560);
    EXPECT_NE(frame, 0u) << "the window's frame over the black scene";
    EXPECT_EQ(FrontAt(*after, 700, 560), frame) << "the frame is back after the quake";
}

// "bgm" and "cv" are the script's own variables: the script reads what the sound commands set,
// and a voice tag uses the prefix the script assigned.
TEST(EngineWiring, TheSoundCommandsUseTheScriptsVariables) {
    EngineRig rig;
    rig.Tone("bgm/title.wav", 2);
    rig.Tone("cv/ko001.wav", 1);
    rig.Script("START", std::string(qortest::kWindowSetup) +
                            "%dbg=1\nbgmon(\"title\",0)\ndebug($bgm)\nbgmoff(1,0)\ndebug($bgm)\n"
                            "cv(\"xx\")\n$cv=\"ko\"\n「はい。\\c001」\n\n" +
                            kEnd);
    rig.Play({"0 move 10 10"}, 1500);
    const std::vector<std::string> boxes = rig.Events("box");
    ASSERT_GE(boxes.size(), 2u);
    EXPECT_EQ(boxes[0], "debugコマンド実行|文字列変数 bgm の値は title です。");
    EXPECT_EQ(boxes[1], "debugコマンド実行|文字列変数 bgm の値は  です。");
    const std::vector<std::string> sounds = rig.Events("sound");
    EXPECT_NE(std::find(sounds.begin(), sounds.end(), "2 play ko001.wav"), sounds.end());
}

// While Ctrl skips read text, "cvon" plays the voice of a line that was never read (where the skip
// stops) and passes over the voice of a read line.
TEST(EngineWiring, ASkippedVoicePlaysOnlyOnNewLines) {
    for (const bool read : {true, false}) {
        EngineRig rig;
        rig.Tone("cv/ko001.wav", 1);
        rig.Script("START",
                   std::string(qortest::kWindowSetup) + "cvon(\"ko001\")\n文その一。\n\n" + kEnd);
        if (read) rig.AllRead();
        rig.Play({"0 down ctrl"}, 1000);
        const std::vector<std::string> sounds = rig.Events("sound");
        const bool played =
            std::find(sounds.begin(), sounds.end(), "2 play ko001.wav") != sounds.end();
        EXPECT_EQ(played, !read) << (read ? "read" : "new");
    }
}

// "btnenable" ends a skip: the script waits for its buttons with the text advancing normally and
// the skip-to-choice mark gone.
TEST(EngineWiring, ButtonWaitEndsASkip) {
    EngineRig rig;
    qortest::WriteFile(rig.game + "/grp/b.abm", [] {
        const qor::RgbaImage image{100, 90, std::vector<uint32_t>(100 * 90, 0xFF808080)};
        const std::vector<uint8_t> bytes = qor::EncodePicture(32, image).file;
        return std::string(bytes.begin(), bytes.end());
    }());
    rig.Script(
        "START",
        TenTexts("btn(1)\nbtnset(0,\"b\",100,100,\"\",0,0)\nbtnon(0)\nbtnenable(0)\n" + kEnd));
    rig.AllRead();
    rig.Play({"500 key v"}, 1500);
    EXPECT_EQ(rig.Events("text").size(), 10u);
    EXPECT_EQ(rig.core().Frame().waitState, qor::kWaitButton);
    EXPECT_EQ(rig.core().Frame().textAdvanceMode, qor::kAdvanceNormal);
    EXPECT_FALSE(rig.core().Menu().IsChecked(qor::kMenuSkipToChoice));
}

// Until the settings file is read, the settings' defaults are what the layers run with: the
// volumes, the text speed, the window opacity and the cursor mover; switching effects off reaches
// the transitions, which then end at once.
TEST(EngineWiring, TheSettingsReachTheLayers) {
    EngineRig rig;
    rig.Script("START", std::string(qortest::kWindowSetup) +
                            "%dbg=1\nud(1,2000)\ndebug(\"after\")\n^ret\n::END\n");
    ASSERT_TRUE(rig.Start({}, 3000));
    qor::Engine& e = rig.engine();
    EXPECT_EQ(e.sound.settings.musicVolume, 70);
    EXPECT_EQ(e.sound.settings.effectVolume, 35);
    EXPECT_EQ(e.sound.settings.voiceVolume, 0);
    EXPECT_EQ(e.text.State().speedLevel, 3);
    EXPECT_EQ(e.sceneHost.WindowOpacity(), 70);
    EXPECT_FALSE(e.keys.Mouse().Enabled()) << "cursor movement is off by default";
    e.settings.effectsOff = 1;
    rig.Run();
    const int after = rig.TimeOf("after");
    EXPECT_GE(after, 0);
    EXPECT_LT(after, 300) << "the cross-fade ended at once";
}

}  // namespace
