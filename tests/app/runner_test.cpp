// The player as a program: the headless runner's options, shots and trace, start-up failures,
// and the single running copy.
#include <gtest/gtest.h>

#include <thread>

#include "app/command_line.h"
#include "platform/single_instance.h"
#include "test_support.h"

namespace {

using qortest::RunCommand;
using qortest::TempDir;

TEST(Runner, ShotAndTraceEndingInExit) {
    TempDir dir;
    qortest::MakeIdleGame(dir / "game");
    ASSERT_EQ(RunCommand(qortest::QorBinary() + " --headless --until 2000 --shot 1000:" +
                         (dir / "a.png") + " --trace " + (dir / "t.txt") + " " + (dir / "game")),
              0);
    EXPECT_TRUE(std::filesystem::file_size(dir / "a.png") > 0);
    auto trace = qortest::ReadLines(dir / "t.txt");
    ASSERT_FALSE(trace.empty());
    EXPECT_EQ(trace.back(), "2000 exit");
}

TEST(Runner, CloseFromTheInputFileAsksAndNoGoesOn) {
    TempDir dir;
    qortest::MakeIdleGame(dir / "game");
    qortest::WriteFile(dir / "in.txt", "# close the window\n500 close\n");
    const std::string base = qortest::QorBinary() + " --headless --until 2000 --input " +
                             (dir / "in.txt") + " --trace " + (dir / "t.txt") + " ";
    ASSERT_EQ(RunCommand(base + "--answer no " + (dir / "game")), 0);
    auto trace = qortest::ReadLines(dir / "t.txt");
    ASSERT_EQ(trace.size(), 2u);
    EXPECT_EQ(trace[0], "500 box 確認|終了してもよろしいですか？");
    EXPECT_EQ(trace[1], "2000 exit");

    ASSERT_EQ(RunCommand(base + "--answer yes " + (dir / "game")), 0);
    trace = qortest::ReadLines(dir / "t.txt");
    ASSERT_EQ(trace.size(), 2u);
    EXPECT_LT(std::stoi(trace[1]), 2000) << "yes ends the run at once";
}

TEST(Runner, BadCommandLinesAndInputFilesAreRefused) {
    TempDir dir;
    qortest::WriteFile(dir / "bad.txt", "100 jump\n");
    EXPECT_EQ(RunCommand(qortest::QorBinary() + " --headless --until x 2>/dev/null"), 2);
    EXPECT_EQ(RunCommand(qortest::QorBinary() + " --headless --bogus 2>/dev/null"), 2);
    EXPECT_NE(RunCommand(qortest::QorBinary() + " --headless --input " + (dir / "bad.txt") + " " +
                         dir.str() + " 2>/dev/null"),
              0);
}

TEST(CommandLine, ParsesTheRunnerOptions) {
    std::string error;
    auto o = qor::ParseCommandLine(
        {"--headless", "--input", "in.txt", "--until", "500", "--shot", "100:a.png", "--shot",
         "200:b.png", "--trace", "t.txt", "--audio-out", "a.wav", "--answer", "cancel", "game"},
        error);
    ASSERT_TRUE(o) << error;
    EXPECT_TRUE(o->headless);
    EXPECT_EQ(o->inputFile, "in.txt");
    EXPECT_EQ(*o->untilMs, 500u);
    ASSERT_EQ(o->shots.size(), 2u);
    EXPECT_EQ(o->shots[1].ms, 200u);
    EXPECT_EQ(o->shots[1].path, "b.png");
    EXPECT_EQ(o->answer, qor::platform::AnswerPolicy::Cancel);
    EXPECT_EQ(o->gameDir, "game");
    for (auto bad : std::vector<std::vector<std::string>>{
             {"--shot", "a.png"}, {"--until"}, {"--answer", "maybe"}, {"a", "b"}}) {
        EXPECT_FALSE(qor::ParseCommandLine(bad, error)) << bad[0];
    }
}

TEST(SingleInstance, SecondHolderIsRefusedUntilTheFirstLetsGo) {
    TempDir dir;
    auto first = qor::platform::InstanceLock::Acquire("_Q_O_R_1_8_", dir.str());
    ASSERT_TRUE(first);
    EXPECT_FALSE(qor::platform::InstanceLock::Acquire("_Q_O_R_1_8_", dir.str()));
    first.reset();
    EXPECT_TRUE(qor::platform::InstanceLock::Acquire("_Q_O_R_1_8_", dir.str()));
}

TEST(SingleInstance, SecondPlayerSaysSoAndEnds) {
    TempDir dir;
    qortest::MakeIdleGame(dir / "game");
    // The real (windowed) player, on SDL's offscreen driver, with its own runtime folder; no
    // display, so that the second copy's box cannot wait for an answer.
    const std::string env =
        "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=dummy XDG_RUNTIME_DIR=" + dir.str() +
        " ";
    std::thread first([&] {
        RunCommand(env + qortest::QorBinary() + " --until 4000 --trace " + (dir / "t1.txt") + " " +
                   (dir / "game"));
    });
    // Wait until the first copy is running (its lock file exists and is held).
    for (int i = 0; i < 200 && !std::filesystem::exists(dir / "_Q_O_R_1_8_.lock"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const auto start = std::chrono::steady_clock::now();
    RunCommand(env + qortest::QorBinary() + " --until 4000 --trace " + (dir / "t2.txt") + " " +
               (dir / "game"));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    first.join();
    auto second = qortest::ReadLines(dir / "t2.txt");
    ASSERT_EQ(second.size(), 2u) << "one box, no window";
    EXPECT_NE(second[0].find("box QOR|QOR はすでに起動しています。"), std::string::npos);
    EXPECT_NE(second[1].find("exit"), std::string::npos);
}

}  // namespace
