// A script that never waits, in the whole engine: the run still ends at --until and the close
// request is still answered, headless and in the windowed player.
#include <gtest/gtest.h>

#include "engine_rig.h"

namespace {

using qortest::EngineRig;

TEST(RunawayScript, TheRunEndsAtUntilAndTheCloseRequestIsAnswered) {
    for (const qortest::NamedScript& c : qortest::kScriptsThatNeverWait) {
        EngineRig until;
        until.Script("START", c.script);
        until.Play({}, 500);
        EXPECT_GE(until.platform->clock().NowMs(), 500u) << c.name;
        EXPECT_LT(until.platform->clock().NowMs(), 540u) << c.name;
        EXPECT_TRUE(until.Events("box").empty()) << c.name;

        EngineRig close;
        close.Script("START", c.script);
        close.Play({"200 close"}, 5000);
        EXPECT_EQ(close.Events("box"), std::vector<std::string>{"確認|終了してもよろしいですか？"})
            << c.name;
        EXPECT_GE(close.TimeOf("確認"), 200) << c.name;
        EXPECT_LT(close.TimeOf("確認"), 240) << c.name;
        EXPECT_LT(close.platform->clock().NowMs(), 300u) << c.name << ": yes closes at once";
    }
}

TEST(RunawayScript, TheWindowedPlayerEndsAtUntil) {
    qortest::TempDir dir;
    qortest::MakeSpinningGame(dir / "game");
    // The real clock, on SDL's offscreen driver, with a runtime folder of its own.
    const std::string env = "SDL_VIDEODRIVER=dummy XDG_RUNTIME_DIR=" + dir.str() + " ";
    ASSERT_EQ(
        qortest::RunCommand(env + "timeout 60 " + qortest::QorBinary() + " --until 1500 --trace " +
                            (dir / "t.txt") + " " + (dir / "game")),
        0);
    const auto trace = qortest::ReadLines(dir / "t.txt");
    ASSERT_FALSE(trace.empty());
    EXPECT_NE(trace.back().find(" exit"), std::string::npos) << trace.back();
    EXPECT_LT(std::stoi(trace.back()), 3000) << "frames kept passing while the script ran";
}

}  // namespace
