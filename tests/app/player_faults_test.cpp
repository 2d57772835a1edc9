// Faults a player met, through the whole engine: the window left blank after a skip and the
// backlog.
#include <gtest/gtest.h>

#include "engine_rig.h"

namespace {

using qortest::EngineRig;

std::string TwoPages() {
    return std::string(qortest::kWindowSetup) +
           "文その一。\n\n文その二。\n\n%dbg=1\ndebug(\"おわり\")\n^ret\n::END\n";
}

// The first text row of the window, where the glyphs of a short text lie.
std::vector<uint32_t> TextRow(EngineRig& rig) {
    std::vector<uint32_t> out;
    const uint32_t* front = rig.core().FrontScreen();
    for (int y = 420; y < 456; ++y)
        for (int x = 56; x < 230; ++x) out.push_back(front[y * 800 + x] & 0xFFFFFF);
    return out;
}

// A skip started at a page wait, then the backlog opened and left: the window shows the text it
// showed before, not an empty page.
TEST(PlayerFaults, TheWindowKeepsItsTextAfterASkipAndTheBacklog) {
    const std::vector<std::string> skip = {"0 move 10 10", "1000 down ctrl", "1100 up ctrl"};
    EngineRig before;
    before.Script("START", TwoPages());
    before.Play(skip, 2000);
    ASSERT_EQ(before.Events("text").size(), 2u)
        << "the skip turned the page and stopped at new text";

    EngineRig after;
    after.Script("START", TwoPages());
    std::vector<std::string> input = skip;
    input.insert(input.end(), {"2000 wheel 1", "2500 wheel -1"});
    after.Play(input, 3000);
    ASSERT_EQ(after.core().Frame().waitState, before.core().Frame().waitState)
        << "the backlog was left";
    const std::vector<uint32_t> shown = TextRow(before);
    EXPECT_NE(std::count(shown.begin(), shown.end(), 0u), static_cast<long>(shown.size()))
        << "the text's glyphs";
    EXPECT_EQ(TextRow(after), shown);
}

}  // namespace

namespace {

std::string Picture(int w, int h, uint32_t argb) {
    const qor::RgbaImage image{w, h, std::vector<uint32_t>(size_t(w) * h, argb)};
    const std::vector<uint8_t> bytes = qor::EncodePicture(32, image).file;
    return std::string(bytes.begin(), bytes.end());
}

// The name plate's rectangle on the front screen.
std::vector<uint32_t> PlateArea(EngineRig& rig) {
    std::vector<uint32_t> out;
    const uint32_t* front = rig.core().FrontScreen();
    for (int y = 400 - 11; y < 400 - 11 + 64; ++y)
        for (int x = 20; x < 220; ++x) out.push_back(front[y * 800 + x] & 0xFFFFFF);
    return out;
}

// A translucent plate over a translucent frame looks the same when the name first appears and
// when the window is drawn again (here after the backlog): the frame lies under the plate both
// times.
TEST(PlayerFaults, TheNamePlateLooksTheSameFirstAndRedrawn) {
    auto rig = [](std::vector<std::string> input, uint32_t until) {
        auto r = std::make_unique<EngineRig>();
        qortest::WriteFile(r->game + "/grp/wframe.abm", Picture(760, 180, 0xA0406080));
        qortest::WriteFile(r->game + "/grp/namewnd1.abm", Picture(200, 64, 0x80C08040));
        std::string s = qortest::kWindowSetup;
        s.insert(s.rfind("wndon"), "wnd(0,FRM,\"wframe\",0,0)\n");
        r->Script("START", s + "[小春]「はい。」\n\n文その二。\n\n^ret\n::END\n");
        r->Play(input, until);
        return r;
    };
    auto first = rig({"0 move 10 10"}, 1000);
    auto redrawn = rig({"0 move 10 10", "1000 wheel 1", "1500 wheel -1"}, 2000);
    ASSERT_EQ(redrawn->core().Frame().waitState, first->core().Frame().waitState);
    EXPECT_EQ(PlateArea(*redrawn), PlateArea(*first));
}

}  // namespace

namespace {

// At a wait for the player the frame loop may sleep until the next scene update (the headless
// window only lets a millisecond pass); while text types, a skip runs or an effect plays, it
// runs every pass.
TEST(PlayerFaults, TheLoopRestsOnlyWhileTheScenarioWaitsForThePlayer) {
    EngineRig rig;
    rig.Script("START", TwoPages());
    rig.Play({"0 move 10 10"}, 1000);
    qor::CQorBase& core = rig.core();
    while (rig.platform->queue().Take()) {
    }  // the end of the run left its quit message
    qor::FrameControl& f = core.Frame();
    const uint32_t now = f.lastSceneRender + 10;
    ASSERT_EQ(f.waitState, qor::kWaitPageClick);
    EXPECT_EQ(core.IdleMs(now), 23u) << "until the next scene update";
    EXPECT_EQ(core.IdleMs(f.lastSceneRender + 40), 0u) << "the update is due";
    for (const uint32_t busy : {qor::kWaitNone, qor::kWaitTyping, qor::kWaitEffect, qor::kWaitTimed,
                                qor::kWaitSoundFade}) {
        f.waitState = busy;
        EXPECT_EQ(core.IdleMs(now), 0u) << busy;
    }
    f.waitState = qor::kWaitLineClick;
    f.textAdvanceMode = qor::kAdvanceSkipCtrl;
    EXPECT_EQ(core.IdleMs(now), 0u) << "skipping";
    f.textAdvanceMode = qor::kAdvanceNormal;
    core.Settings().autoAdvance = 1;
    EXPECT_EQ(core.IdleMs(now), 0u) << "auto advance";
}

}  // namespace
