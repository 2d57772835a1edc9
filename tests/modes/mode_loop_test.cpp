// The modal loop: one handler a frame in the order decide, cancel, up, down, left, right,
// control; a close ends the mode with -1 and is taken; a program that closes ends it too; the
// mode's picture is the current screen while it runs and the trace names it.
#include "mode_rig.h"

namespace {

using namespace qortest;
using qor::platform::scan::kDown;
using qor::platform::scan::kEnter;
using qor::platform::scan::kLeft;
using qor::platform::scan::kLeftCtrl;
using qor::platform::scan::kRight;
using qor::platform::scan::kSpace;
using qor::platform::scan::kUp;

// Records the handlers that ran; leaves after the first one, or after `frames` frames.
class RecordingMode final : public qor::IProgMode {
  public:
    using IProgMode::IProgMode;
    std::string_view Name() const override { return "test"; }

    std::vector<std::string> ran;
    int frames = 0, maxFrames = 50;
    bool screenWasCurrent = false;
    qor::CBuffer* expectedScreen = nullptr;

  protected:
    void Init() override {
        m_running = 1;
        screenWasCurrent = m_links.screens.current == expectedScreen;
    }
    void Frame() override {
        if (++frames >= maxFrames) m_running = 0;
    }
    void OnDecide() override { Ran("decide"); }
    void OnCancel() override { Ran("cancel"); }
    void OnUp() override { Ran("up"); }
    void OnDown() override { Ran("down"); }
    void OnLeft() override { Ran("left"); }
    void OnRight() override { Ran("right"); }
    void OnCtrl() override { Ran("ctrl"); }

  private:
    void Ran(const char* name) {
        ran.push_back(name);
        m_running = 0;
    }
};

TEST(ModeLoop, OneHandlerAFrameByTheOrderOfTheInputs) {
    struct Case {
        std::vector<uint8_t> keys;
        bool rightButton;
        std::vector<std::string> ran;
    } cases[] = {
        {{kEnter, kSpace}, false, {"decide"}},
        {{kSpace, kUp}, false, {"cancel"}},
        {{}, true, {"cancel"}},
        {{kUp, kDown}, false, {"up"}},
        {{kDown, kLeft}, false, {"down"}},
        {{kLeft, kRight}, false, {"left"}},
        {{kRight, kLeftCtrl}, false, {"right"}},
        {{kLeftCtrl}, false, {"ctrl"}},
        {{}, false, {}},
    };
    for (const Case& c : cases) {
        ModeRig rig;
        RecordingMode mode(rig.Links());
        rig.host->mode = &mode;
        rig.Move(1, 400, 300);
        for (uint8_t k : c.keys) rig.Key(3, k, true);
        if (c.rightButton) rig.Button(3, 1, true);
        EXPECT_EQ(mode.Start(), 0);
        EXPECT_EQ(mode.ran, c.ran) << c.keys.size() << " keys";
        EXPECT_GE(rig.host->soundSteps, 1) << "the sound's frame step runs in the loop";
    }
}

TEST(ModeLoop, ACloseEndsTheModeWithMinusOneAndIsTaken) {
    ModeRig rig;
    RecordingMode mode(rig.Links());
    rig.host->mode = &mode;
    rig.At(5, [&] { rig.platform->queue().Post({qor::platform::Msg::Close}); });
    EXPECT_EQ(mode.Start(), -1);
    EXPECT_TRUE(mode.QuitFlag());
    EXPECT_LT(mode.frames, 10) << "the loop left at the close";
    // The close is the mode's: the window must not be destroyed by it.
    EXPECT_EQ(mode.HandleMessage({qor::platform::Msg::Close}), 1);
    mode.ClearQuitFlag();
    EXPECT_FALSE(mode.QuitFlag());
}

TEST(ModeLoop, AProgramThatClosesEndsTheMode) {
    ModeRig rig;
    RecordingMode mode(rig.Links());
    rig.At(4, [&] { rig.host->programClosed = true; });
    EXPECT_EQ(mode.Start(), -1);
    EXPECT_FALSE(mode.QuitFlag()) << "no close was taken, none is posted again";
}

TEST(ModeLoop, TheModesPictureIsCurrentWhileItRunsAndTheTraceNamesIt) {
    ModeRig rig;
    RecordingMode mode(rig.Links());
    mode.expectedScreen = &rig.modeScreen;
    mode.maxFrames = 3;
    qor::CBuffer* game = rig.screens->current;
    EXPECT_EQ(mode.Start(), 0);
    EXPECT_TRUE(mode.screenWasCurrent);
    EXPECT_EQ(rig.screens->current, game) << "the game's screen is current again";
    EXPECT_EQ(rig.Events("mode"), (std::vector<std::string>{"test", "test end 0"}));
}

}  // namespace
