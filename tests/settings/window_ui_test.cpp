// The menu bar and the dialogs as ImGui draws them, driven through ImGui's own input (events of
// the window, one frame after another) offscreen: what a click chooses, what a slider or an edit
// box changes, and a picture of each kept as a golden.
#include <gtest/gtest.h>

#include <deque>
#include <map>

#include "app/engine_rig.h"
#include "app/menu_commands.h"
#include "app/menu_model.h"
#include "app/settings_dialogs.h"
#include "base/version.h"
#include "golden_image.h"
#include "platform/imgui_window_ui.h"

namespace {

using namespace qor;
using platform::IUiFrames;
using platform::WindowUi;

constexpr int kBar = platform::ImGuiCanvas::kMenuBarHeight;
constexpr int kWidth = 800, kHeight = 600 + kBar;
// Where the dialogs' controls lie in the window (their goldens show them).
constexpr int kCharWaitX = 400, kCharWaitY = 266, kAddedUpX = 450, kAddedUpY = 294;
constexpr int kAutoOkX = 203, kAutoOkY = 382, kAboutOkX = 400, kAboutOkY = 354;
constexpr int kScaledX = 150, kScaledY = 322, kCancelX = 215, kCancelY = 354;

// A script of the window's events, one list a frame, and the frames it drew.
class ScriptedFrames final : public IUiFrames {
  public:
    ScriptedFrames& Move(int x, int y) { return Add(Mouse(SDL_MOUSEMOTION, x, y)); }
    ScriptedFrames& Press(int x, int y) { return Add(Mouse(SDL_MOUSEBUTTONDOWN, x, y)); }
    ScriptedFrames& Release(int x, int y) { return Add(Mouse(SDL_MOUSEBUTTONUP, x, y)); }
    ScriptedFrames& Click(int x, int y) { return Move(x, y).Press(x, y).Release(x, y); }
    ScriptedFrames& Key(SDL_Scancode code, Uint16 mod = 0) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.scancode = code;
        e.key.keysym.mod = mod;
        m_steps.push_back({e});
        e.type = SDL_KEYUP;
        e.key.keysym.mod = 0;  // the modifier let go with the key
        return Add(e);
    }
    ScriptedFrames& Type(const char* utf8) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
        return Add(e);
    }
    // A few frames with nothing new, for what opens on hovering.
    ScriptedFrames& Idle(int frames = 3) {
        for (int i = 0; i < frames; ++i) m_steps.push_back({});
        return *this;
    }
    // The frame drawn after the steps so far is kept under `name`.
    ScriptedFrames& Snap(const std::string& name) {
        m_snaps[m_steps.size()] = name;
        return *this;
    }
    const std::vector<uint32_t>& Picture(const std::string& name) { return m_pictures[name]; }

    bool Next(std::vector<SDL_Event>& events) override {
        if (m_steps.empty()) return false;
        events = m_steps.front();
        m_steps.pop_front();
        ++m_taken;
        return true;
    }
    float Elapsed() override { return 1.0f / 30.0f; }
    void Show(SDL_Surface* frame) override {
        const auto snap = m_snaps.find(m_taken);
        if (snap == m_snaps.end()) return;
        std::vector<uint32_t>& p = m_pictures[snap->second];
        p.resize(static_cast<size_t>(frame->w) * frame->h);
        for (int y = 0; y < frame->h; ++y)
            std::memcpy(&p[static_cast<size_t>(y) * frame->w],
                        static_cast<const uint8_t*>(frame->pixels) + y * frame->pitch,
                        static_cast<size_t>(frame->w) * 4);
        m_snaps.erase(snap);
    }

  private:
    static SDL_Event Mouse(Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
        } else {
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x;
            e.button.y = y;
        }
        return e;
    }
    ScriptedFrames& Add(const SDL_Event& e) {
        m_steps.push_back({e});
        return *this;
    }
    std::deque<std::vector<SDL_Event>> m_steps;
    size_t m_taken = 0;
    std::map<size_t, std::string> m_snaps;
    std::map<std::string, std::vector<uint32_t>> m_pictures;
};

// The picture the controls are drawn over: a plain dark blue, so that the goldens show them.
const std::vector<uint32_t>& Background() {
    static const std::vector<uint32_t> p(800 * 600, 0x203048);
    return p;
}

std::unique_ptr<WindowUi> MakeUi(const platform::MenuBar& bar) {
    auto ui = WindowUi::Create(kWidth, kHeight);
    if (!ui) return nullptr;
    ui->SetPicture(Background().data(), {0, kBar, 800, 600});
    ui->SetMenuBar(bar);
    ui->PlaceMenuBar(platform::MenuBarPlace::Above);
    return ui;
}

::testing::AssertionResult Golden(ScriptedFrames& frames, const std::string& name) {
    const std::vector<uint32_t>& p = frames.Picture(name);
    if (p.size() != static_cast<size_t>(kWidth) * kHeight)
        return ::testing::AssertionFailure() << "no frame was kept as " << name;
    return qortest::MatchesGolden("ui-" + name, p.data(), kWidth, kHeight, kWidth);
}

// A menu bar with the check marks of a fresh start and two fonts.
platform::MenuBar StartingBar() {
    MenuModel m;
    m.SetFonts({Sjis("IPAゴシック"), Sjis("IPA明朝")});
    m.CheckRadio(TextSpeedItem(0), TextSpeedItem(4), TextSpeedItem(3));
    m.Check(kMenuAntiAlias, true);
    m.CheckRadio(kMenuSkipRead, kMenuSkipAll, kMenuSkipRead);
    m.Check(kMenuFirstFont, true);
    m.Grey(kMenuReturnToTitle, true);
    return m.Bar();
}

TEST(WindowUi, AClickOnTheBarOpensTheMenusAndAClickOnAnItemChoosesIt) {
    auto ui = MakeUi(StartingBar());
    ASSERT_TRUE(ui) << "no Japanese font";
    // システム, then 設定 and テキスト by hovering, then 遅い.
    ScriptedFrames frames;
    frames.Release(30, 10).Idle(2).Move(60, 181).Idle().Move(250, 181).Idle().Move(260, 203);
    frames.Idle().Move(450, 203).Idle().Snap("menu").Click(450, 203);
    SDL_Event press{};
    press.type = SDL_MOUSEBUTTONDOWN;
    press.button.button = SDL_BUTTON_LEFT;
    press.button.x = 30;
    press.button.y = 10;
    EXPECT_EQ(ui->RunMenu(frames, {press}, false), TextSpeedItem(0));
    EXPECT_TRUE(Golden(frames, "menu"));
    // A click on a greyed item chooses nothing and leaves the menu open; Escape closes it.
    ScriptedFrames grey;
    grey.Release(30, 10).Idle(2).Click(73, 228).Idle(2).Key(SDL_SCANCODE_ESCAPE).Idle(2);
    EXPECT_EQ(ui->RunMenu(grey, {press}, false), 0);
    // Alt opens the menu for the keyboard: the arrows go down the items and Enter takes one.
    ScriptedFrames keys;
    keys.Idle(1).Key(SDL_SCANCODE_DOWN).Key(SDL_SCANCODE_DOWN).Key(SDL_SCANCODE_RETURN).Idle(2);
    EXPECT_EQ(ui->RunMenu(keys, {}, true), kMenuEffectsOff);
}

// The sound dialog on a started engine: the music slider dragged, a voice switched off.
TEST(WindowUi, TheSoundDialogChangesTheSoundAtOnce) {
    qortest::EngineRig rig;
    rig.Script("START", "::START\n:idle\nwait(100000)\n^jp(idle)\n::END\n");
    ASSERT_TRUE(rig.Start({}, 1000));
    auto ui = MakeUi(StartingBar());
    ASSERT_TRUE(ui) << "no Japanese font";
    SoundDialog handler(rig.engine());
    platform::Dialog dialog = handler.Build();
    ScriptedFrames frames;
    frames.Idle(2).Snap("sound-dialog");
    // The music slider's knob at 70 of 0..100, dragged to its left end.
    frames.Move(265, 176).Press(265, 176).Move(200, 176).Move(100, 176).Release(100, 176).Idle(1);
    // The first character's switch, then OK.
    frames.Click(560, 209).Idle(1).Click(196, 522).Idle(1);
    ui->RunDialog(frames, dialog, handler);
    EXPECT_TRUE(dialog.done);
    EXPECT_TRUE(Golden(frames, "sound-dialog"));
    const SoundSettings& s = rig.engine().sound.settings;
    EXPECT_EQ(s.musicVolume, 0);
    EXPECT_EQ(s.characterOn[0], 0) << "the first female voice";
    EXPECT_EQ(s.characterOn[6], 0) << "and the one that shares her controls";
    EXPECT_EQ(s.characterOn[1], 1);
}

// A started engine for the dialogs' handlers.
class Dialogs : public ::testing::Test {
  protected:
    void SetUp() override {
        rig.Script("START", "::START\n:idle\nwait(100000)\n^jp(idle)\n::END\n");
        ASSERT_TRUE(rig.Start({}, 1000));
        ui = MakeUi(StartingBar());
        ASSERT_TRUE(ui) << "no Japanese font";
    }
    qortest::EngineRig rig;
    std::unique_ptr<WindowUi> ui;
};

TEST_F(Dialogs, TheAutoAdvanceDialogTakesWhatIsTypedAndRefusesWhatIsOutOfRange) {
    AutoAdvanceDialog handler(rig.engine());
    platform::Dialog dialog = handler.Build();
    ScriptedFrames frames;
    frames.Idle(2).Snap("auto-advance-dialog");
    // The per-character wait: everything in the box replaced by 1001, then OK.
    frames.Click(kCharWaitX, kCharWaitY).Key(SDL_SCANCODE_A, KMOD_CTRL).Type("1001").Idle(1);
    frames.Click(kAutoOkX, kAutoOkY).Idle(2);
    // 120 is taken, and the spin button's up arrow makes the added wait 2.
    frames.Click(kCharWaitX, kCharWaitY).Key(SDL_SCANCODE_A, KMOD_CTRL).Type("120").Idle(1);
    frames.Click(kAddedUpX, kAddedUpY).Idle(1).Click(kAutoOkX, kAutoOkY).Idle(1);
    ui->RunDialog(frames, dialog, handler);
    EXPECT_TRUE(dialog.done);
    EXPECT_TRUE(Golden(frames, "auto-advance-dialog"));
    EXPECT_EQ(
        rig.Events("box"),
        std::vector<std::string>{"範囲指定エラー|文字あたりの待ち時間範囲は0～1000ミリ秒です。"});
    EXPECT_EQ(rig.engine().settings.autoCharWaitMs, 120);
    EXPECT_EQ(rig.engine().settings.autoAddedWaitS, 2);
}

TEST_F(Dialogs, TheFullScreenMethodDialogPutsTheMethodBackOnCancel) {
    FullScreenMethodDialog handler(rig.engine());
    platform::Dialog dialog = handler.Build();
    ScriptedFrames frames;
    frames.Idle(2).Click(kScaledX, kScaledY).Idle(2).Snap("full-screen-dialog");
    frames.Click(kCancelX, kCancelY).Idle(1);
    ui->RunDialog(frames, dialog, handler);
    EXPECT_TRUE(dialog.done);
    EXPECT_TRUE(Golden(frames, "full-screen-dialog"));
    EXPECT_EQ(rig.engine().settings.fullScreenMethod, 0);
    // Chosen again and taken with OK.
    dialog = handler.Build();
    ScriptedFrames ok;
    ok.Idle(2).Click(kScaledX, kScaledY).Idle(1).Key(SDL_SCANCODE_RETURN).Idle(1);
    ui->RunDialog(ok, dialog, handler);
    EXPECT_TRUE(dialog.done);
    EXPECT_EQ(rig.engine().settings.fullScreenMethod, 1);
}

TEST_F(Dialogs, TheVersionDialogShowsTheCaptionAndEndsOnOk) {
    AboutDialog handler(rig.engine());
    // Shown with a fixed version, so that its picture does not change with each release.
    platform::Dialog dialog = AboutDialogFor(Sjis("ミルテア体験版"), "0.1");
    ScriptedFrames frames;
    frames.Idle(2).Snap("about-dialog").Click(kAboutOkX, kAboutOkY).Idle(1);
    ui->RunDialog(frames, dialog, handler);
    EXPECT_TRUE(dialog.done);
    EXPECT_TRUE(Golden(frames, "about-dialog"));
    EXPECT_EQ(handler.Build().controls[1].labelSjis, "qor " + std::string(kVersion));
}

// The checks of the automatic advance's OK, in their order, each case from the dialog's values.
TEST_F(Dialogs, TheAutoAdvanceWaitsAreCheckedInOrder) {
    struct Case {
        const char *charWait, *added, *minimum;
        const char* box;  // the range message, or null when the values are taken
        const char* charWaitAfter;
        int32_t charWaitSetting;
    } cases[] = {
        {"1001", "1", "0", "文字あたりの待ち時間範囲は0～1000ミリ秒です。", "1001", 50},
        {"500", "11", "0", "クリック待ち時間範囲は0～10秒です。", "50", 50},
        {"abc", "1", "0", "文字あたりの待ち時間範囲は0～1000ミリ秒です。", "abc", 50},
        {"500", "2", "-1", "最小待ち時間範囲は0～100秒です。", "50", 50},
        {"", "1", "0", "文字あたりの待ち時間範囲は0～1000ミリ秒です。", "", 50},
        {"1000", "10", "100", nullptr, "1000", 1000},
    };
    for (const Case& c : cases) {
        Engine& e = rig.engine();
        e.settings.autoCharWaitMs = 50;
        e.settings.autoAddedWaitS = 1;
        e.settings.autoMinWaitS = 0;
        AutoAdvanceDialog handler(e);
        platform::Dialog d = handler.Build();
        d.Find(auto_dialog::kCharWait)->text = c.charWait;
        d.Find(auto_dialog::kAddedWait)->text = c.added;
        d.Find(auto_dialog::kMinWait)->text = c.minimum;
        const size_t boxes = rig.Events("box").size();
        handler.OnControl(d, auto_dialog::kOk);
        const std::vector<std::string> shown = rig.Events("box");
        if (c.box) {
            ASSERT_EQ(shown.size(), boxes + 1) << c.charWait;
            EXPECT_EQ(shown.back(), std::string("範囲指定エラー|") + c.box);
            EXPECT_FALSE(d.done) << "the dialog stays open";
            EXPECT_EQ(e.settings.autoAddedWaitS, 1);
        } else {
            EXPECT_EQ(shown.size(), boxes);
            EXPECT_TRUE(d.done);
            EXPECT_EQ(e.settings.autoMinWaitS, 100);
        }
        EXPECT_EQ(d.Find(auto_dialog::kCharWait)->text, c.charWaitAfter) << c.charWait;
        EXPECT_EQ(e.settings.autoCharWaitMs, c.charWaitSetting) << c.charWait;
    }
}

}  // namespace
