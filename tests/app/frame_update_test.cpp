// The frame update's order and its step-flag, repeat and render-interval rules; the pass pacing.
#include "app/frame_update.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

namespace {

using namespace qor;

// Logs each part as it runs; the step, the render and the typing may be replaced by a test.
struct Recorder final : IFrameParts {
    // Every part adds its own word and a space, so comparing one string checks which parts ran,
    // how often and in what order.
    std::string log;
    uint32_t wheel = 0;
    bool closing = false;
    // The default functions hold a pointer to this object. A copy of the recorder would go on
    // writing to the log of the original.
    std::function<void()> step = [this] { log += "step "; };
    std::function<void()> render = [this] { log += "render "; };
    std::function<void()> typing = [this] { log += "type "; };

    void RefreshCursor() override { log += "cursor "; }
    // The value is handed out once and is zero afterwards, so one wheel turn cannot act in two
    // frames.
    uint32_t TakeWheel() override { return std::exchange(wheel, 0); }
    void WheelAction(uint32_t) override { log += "wheel "; }
    void Hover() override { log += "hover "; }
    bool Closing() override { return closing; }
    void FrameStep() override { step(); }
    void RenderScene() override { render(); }
    void AdvanceTyping() override { typing(); }
    void PresentScaled() override { log += "present "; }
};

TEST(FrameUpdate, RunsItsPartsInOrder) {
    Recorder r;
    platform::VirtualClock clock(1000);
    FrameControl fc;
    fc.stepFlag = 1;
    fc.statementKind = kStatementText;
    // A nonzero value is what brings the wheel part into the log. With zero, as in the next test,
    // the wheel word is missing.
    r.wheel = 0x00780000;
    RunFrameUpdate(fc, r, clock);
    EXPECT_EQ(r.log, "cursor wheel hover step render type present ");
    EXPECT_EQ(fc.stepFlag, 1) << "typing sets the step flag again";
    EXPECT_EQ(fc.stepRunning, 0);
}

TEST(FrameUpdate, AFrameWithStepFlagZeroOnlyHandlesInputAndSetsTheFlag) {
    Recorder r;
    platform::VirtualClock clock(1000);
    FrameControl fc;
    fc.stepFlag = 0;
    fc.statementKind = kStatementText;
    RunFrameUpdate(fc, r, clock);
    EXPECT_EQ(r.log, "cursor hover ");
    EXPECT_EQ(fc.stepFlag, 1);
    r.log.clear();
    // The clock has not moved since the first call, yet the scene is rendered. The skipped frame
    // therefore did not count as a render for the interval.
    RunFrameUpdate(fc, r, clock);
    EXPECT_EQ(r.log, "cursor hover step render type present ");
}

TEST(FrameUpdate, RepeatRequestsRunMoreStepsUntilStoppedOrClosing) {
    struct Case {
        const char* what;
        int repeats;       // how many times the step asks for another step
        bool stopRequest;  // the step sets the stop request on its first run
        bool closing;
        int expectedSteps;
    } cases[] = {
        {"no repeat", 0, false, false, 1},
        {"three repeats", 3, false, false, 4},
        {"stop request", 3, true, false, 1},
        {"closing", 3, false, true, 1},
    };
    for (const Case& c : cases) {
        Recorder r;
        r.closing = c.closing;
        platform::VirtualClock clock(1000);
        FrameControl fc;
        fc.stepFlag = 1;
        int steps = 0;
        // The function stands in for the interpreter and sets its requests while the step is
        // running. With 3 repeats, the first three runs each ask for another and the fourth does
        // not, so there are 4 steps.
        r.step = [&] {
            EXPECT_EQ(fc.stepRunning, 1);
            EXPECT_EQ(fc.stepRepeatRequest, 0) << "cleared before every step";
            if (steps == 0 && c.stopRequest) fc.stepStopRequest = 1;
            if (steps < c.repeats) fc.stepRepeatRequest = 1;
            ++steps;
        };
        RunFrameUpdate(fc, r, clock);
        EXPECT_EQ(steps, c.expectedSteps) << c.what;
        // Neither request may be left over, or it would stop or repeat the step of the next frame.
        EXPECT_EQ(fc.stepStopRequest, 0) << c.what;
        EXPECT_EQ(fc.stepRepeatRequest, 0) << c.what;
    }
}

TEST(FrameUpdate, SceneRendersAtMostOncePer33Ms) {
    Recorder r;
    platform::VirtualClock clock(1000);
    FrameControl fc;
    // Without this, the flag would be 0 after an update with no typing, and the following frame
    // would only handle input.
    r.step = [&] { fc.stepFlag = 1; };  // the interpreter keeps the flag set
    fc.stepFlag = 1;
    int renders = 0;
    r.render = [&] { ++renders; };
    // The updates come at 0 to 329 ms. With the first render at 0 and one every 33 ms, the last
    // falls at 297, which makes ten.
    for (int ms = 0; ms < 330; ++ms) {
        RunFrameUpdate(fc, r, clock);
        clock.Advance(1);
    }
    EXPECT_EQ(renders, 10);
}

TEST(FrameUpdate, TypingRunsOnlyForATextLineThatIsNotWaiting) {
    struct Case {
        int kind;
        uint32_t wait;
        bool types;
    } cases[] = {
        {kStatementText, 0, true},
        {kStatementText, 128, true},
        {kStatementText, kWaitLineClick, false},
        {kStatementText, kWaitPageClick, false},
        {kStatementText, kWaitBacklog, false},
        {0, 0, false},
        {1, 128, false},
    };
    for (const Case& c : cases) {
        Recorder r;
        platform::VirtualClock clock(1000);
        FrameControl fc;
        fc.stepFlag = 1;
        fc.statementKind = c.kind;
        fc.waitState = c.wait;
        bool typed = false;
        // This replacement does not touch the step flag. The flag is still 1 after a frame that
        // typed, so the frame update sets it and not the typing part.
        r.typing = [&] { typed = true; };
        RunFrameUpdate(fc, r, clock);
        EXPECT_EQ(typed, c.types) << c.kind << " " << c.wait;
        EXPECT_EQ(fc.stepFlag, c.types ? 1 : 0);
    }
}

TEST(FramePacing, SleepOfAPass) {
    // The limit lies between a gap of 33 ms, which sleeps 1, and one of 34, which sleeps 0. An
    // inactive window sleeps 30. In the last row the unsigned difference of 5 and 0xFFFFFFF0 is
    // 21, so the wrapped clock still counts as a short gap.
    struct Case {
        bool active;
        uint32_t now, last, sleep;
    } cases[] = {
        {false, 100, 99, 30}, {true, 100, 99, 1},        {true, 133, 100, 1},
        {true, 134, 100, 0},  {true, 5, 0xFFFFFFF0u, 1},  // across the clock's wrap
    };
    for (const Case& c : cases)
        EXPECT_EQ(PassSleepMs(c.active, c.now, c.last), c.sleep) << c.now << " " << c.last;
}

}  // namespace
