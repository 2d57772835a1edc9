// The modal step a program mode runs in: the menus greyed, the mode last in the window's hook
// list, the step-running marker cleared, all put back afterwards; a close the mode took is posted
// again, and a second modal step does not start while one runs.
#include "app/engine_rig.h"
#include "modes/prog_mode.h"

namespace {

using namespace qortest;

// Looks at the engine from inside its run, then leaves; `during` runs at its first frame.
class ProbeMode final : public qor::IProgMode {
  public:
    ProbeMode(const qor::ModeLinks& links, std::function<void()> during)
        : IProgMode(links), m_during(std::move(during)) {}
    std::string_view Name() const override { return "probe"; }

  protected:
    void Init() override { m_running = 1; }
    void Frame() override {
        if (m_during) m_during();
        m_during = {};
        if (++m_frames > 3) m_running = 0;
    }
    void OnDecide() override {}
    void OnCancel() override {}
    void OnUp() override {}
    void OnDown() override {}
    void OnLeft() override {}
    void OnRight() override {}
    void OnCtrl() override {}

  private:
    std::function<void()> m_during;
    int m_frames = 0;
};

struct StepRig : EngineRig {
    StepRig() {
        MakeIdleGame(game);
        EXPECT_TRUE(Start({}, 100000));
    }
    qor::ModeLinks Links() {
        qor::Engine& e = engine();
        return {e.platform, e.modeHost,  e.keys,     e.screens, e.modeScreen,
                e.font,     e.resources, e.pictures, e.gameDir};
    }
};

TEST(ModalStep, GreysTheMenusHooksTheModeAndPutsAllBack) {
    StepRig rig;
    qor::Engine& e = rig.engine();
    qor::CWinHookList& hooks = rig.app->Window()->Hooks();
    const size_t hooksBefore = hooks.Count();
    e.frame.stepRunning = 1;
    bool greyed = false, disabled = false;
    size_t hooksDuring = 0;
    int markerDuring = -1, nested = 0;
    ProbeMode probe(rig.Links(), [&] {
        greyed = e.menu.IsGreyed(qor::kMenuSkipToChoice) && e.menu.IsGreyed(qor::kMenuBacklog);
        disabled = e.menu.MenusDisabled();
        hooksDuring = hooks.Count();
        markerDuring = e.frame.stepRunning;
        nested = rig.core().RunModalStep(probe, [] { return 7; });
    });
    EXPECT_EQ(rig.core().RunModalStep(probe, [&] { return probe.Start(); }), 0);
    EXPECT_TRUE(greyed && disabled);
    EXPECT_EQ(hooksDuring, hooksBefore + 1);
    EXPECT_EQ(markerDuring, 0);
    EXPECT_EQ(nested, -1) << "no second modal step while one runs";
    EXPECT_FALSE(e.menu.IsGreyed(qor::kMenuSkipToChoice) || e.menu.MenusDisabled());
    EXPECT_EQ(hooks.Count(), hooksBefore);
    EXPECT_EQ(e.frame.stepRunning, 1);
    EXPECT_TRUE(rig.platform->queue().Empty()) << "no close to post again";
}

TEST(ModalStep, ACloseTheModeTookIsPostedAgainAfterIt) {
    StepRig rig;
    ProbeMode probe(rig.Links(), [&] { rig.platform->queue().Post({qor::platform::Msg::Close}); });
    EXPECT_EQ(rig.core().RunModalStep(probe, [&] { return probe.Start(); }), -1);
    EXPECT_TRUE(rig.app->Window()->Exists()) << "the close did not destroy the window";
    const auto posted = rig.platform->queue().Take();
    ASSERT_TRUE(posted);
    EXPECT_EQ(posted->msg, qor::platform::Msg::Close);
    // The next entry starts with the flag cleared.
    EXPECT_EQ(rig.core().RunModalStep(probe, [&] { return probe.Start(); }), 0);
    EXPECT_FALSE(probe.QuitFlag());
}

}  // namespace
