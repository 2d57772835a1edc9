// The player as a program: the headless runner's options, shots and trace, its exit codes and
// standard error, start-up failures and missing game data, no display, and the single running
// copy.
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "app/command_line.h"
#include "platform/single_instance.h"
#include "test_support.h"

namespace {

using qortest::RunCommand;
using qortest::TempDir;

// Runs the built player as a child process and judges it from outside, by its exit code, its
// standard error and the trace it writes as lines of a time and an event. Headless runs keep exact
// times, so an event can be expected at 500 or 2000, while the windowed runs at the end allow for
// a real clock. RunPlayer gathers one run's results into a PlayerRun, with the times cut off so
// that whole traces can be compared. Two tests skip the program and call the command line parser
// and the instance lock directly. Every test works in a TempDir of its own, which also serves as
// the runtime folder where a windowed player keeps its lock file.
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
    // The close comes at 500, well before the end at 2000, so the two answers can be told apart by
    // the time of the exit line.
    qortest::WriteFile(dir / "in.txt", "# close the window\n500 close\n");
    const std::string base = qortest::QorBinary() + " --headless --until 2000 --input " +
                             (dir / "in.txt") + " --trace " + (dir / "t.txt") + " ";
    ASSERT_EQ(RunCommand(base + "--answer no " + (dir / "game")), 0);
    auto trace = qortest::ReadLines(dir / "t.txt");
    // Exactly two lines: after "no" the run goes on to 2000 without asking again.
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
    // The time is well formed and the word after it is not a known event, so it is the event name
    // that gets refused.
    qortest::WriteFile(dir / "bad.txt", "100 jump\n");
    EXPECT_EQ(RunCommand(qortest::QorBinary() + " --headless --until x 2>/dev/null"), 2);
    EXPECT_EQ(RunCommand(qortest::QorBinary() + " --headless --bogus 2>/dev/null"), 2);
    EXPECT_NE(RunCommand(qortest::QorBinary() + " --headless --input " + (dir / "bad.txt") + " " +
                         dir.str() + " 2>/dev/null"),
              0);
}

// One run of the player: its exit code, the lines of its standard error, its trace without the
// times.
struct PlayerRun {
    // Stays -1 until the command has run, which no expected code equals.
    int code = -1;
    std::vector<std::string> errors, trace;
};

// `env` goes before the program ("NAME=VALUE ... "); a run that hangs is ended after a minute.
PlayerRun RunPlayer(const TempDir& dir, const std::string& args, const std::string& env = "") {
    PlayerRun run;
    // `env` must end in a space, as it is joined straight to `timeout`. A run that `timeout` has
    // to end returns that tool's own code, so it fails the callers' checks of the code instead of
    // blocking the suite. Both output files have fixed names in `dir`, so a second run in the same
    // folder replaces the first one's.
    run.code = RunCommand(env + "timeout 60 " + qortest::QorBinary() + " " + args + " --trace " +
                          (dir / "t.txt") + " 2>" + (dir / "err.txt"));
    run.errors = qortest::ReadLines(dir / "err.txt");
    // "2000 exit" becomes "exit". A line without a space is kept whole, since npos + 1 wraps round
    // to 0.
    for (const std::string& line : qortest::ReadLines(dir / "t.txt"))
        run.trace.push_back(line.substr(line.find(' ') + 1));
    return run;
}

// Compares whole lines, so a message with anything added before or after it does not count.
bool Has(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST(Runner, MissingGameFolderExitsWithItsCodeAndSaysSoOnStandardError) {
    TempDir dir;
    const std::string missing = dir / "none";
    // The trace writes a line break inside a message as a backslash and an n, which keeps one box
    // on one line; standard error puts a space there instead. Hence the two spellings of the same
    // message below.
    const PlayerRun run = RunPlayer(dir, "--headless --until 1000 " + missing);
    EXPECT_EQ(run.code, 3);
    EXPECT_EQ(run.trace, (std::vector<std::string>{
                             "box QOR|ゲームフォルダが見つかりません。\\n" + missing, "exit"}));
    EXPECT_EQ(run.errors,
              (std::vector<std::string>{"QOR: ゲームフォルダが見つかりません。 " + missing}));
}

// The archive is named once, before the first picture's message, and each picture once,
// whatever the letter case it is asked for in.
TEST(Runner, MissingPictureArchiveIsSaidOnceAndEachPictureOnce) {
    // Four requests for two pictures: "NOPE" repeats "nope" in another case and the second "other"
    // repeats the first, so two boxes are expected, in the order of first use.
    const std::string script =
        "::START\r\nspr(4)\r\nbgon(\"nope\",0,0)\r\nbgon(\"other\",0,0)\r\n"
        "bgon(\"NOPE\",0,0)\r\nbgon(\"other\",0,0)\r\n^ret\r\n::END\r\n";
    const std::vector<std::string> pictures = {
        "box ファイルオープンエラー|不正なグラフィック指定：nope",
        "box ファイルオープンエラー|不正なグラフィック指定：other"};
    struct Case {
        const char* what;
        bool emptyArchive, pictureFolder;
        const char* note;  // the archive's message, or none
    } cases[] = {
        {"no archive, no picture folder", false, false,
         "画像アーカイブ GRP.AOS が見つかりません。"},
        {"an empty archive", true, true, "画像アーカイブ GRP.AOS を読み込めません。"},
        {"loose pictures only", false, true, nullptr},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const std::string game = dir / "game";
        qortest::WriteFile(game + "/txt/START.TXT", script);
        if (c.pictureFolder) qortest::AddWindowSkin(game);
        if (c.emptyArchive) qortest::WriteFile(game + "/GRP.AOS", "");
        const PlayerRun run = RunPlayer(dir, "--headless --until-stop --until 10000 " + game);
        // Missing pictures are reported but do not stop the script, so the run still counts as an
        // orderly end.
        EXPECT_EQ(run.code, 0) << c.what;
        std::vector<std::string> boxes, pictureBoxes, archiveBoxes;
        for (const std::string& line : run.trace) {
            // Leaves out events such as the stop and the exit, so that the entry before a box in
            // `boxes` is the box shown before it.
            if (!line.starts_with("box ")) continue;
            boxes.push_back(line);
            if (line.find("不正なグラフィック指定") != std::string::npos)
                pictureBoxes.push_back(line);
            if (line.find("GRP.AOS") != std::string::npos) archiveBoxes.push_back(line);
        }
        EXPECT_EQ(pictureBoxes, pictures) << c.what;
        // Must leave the loop here: `note` is null in this case and the string built below cannot
        // be made from a null pointer.
        if (!c.note) {
            EXPECT_TRUE(archiveBoxes.empty()) << c.what;
            continue;
        }
        const std::string note = std::string("エラー|") + c.note + "\\n" + game + "/GRP.AOS";
        EXPECT_EQ(archiveBoxes, std::vector<std::string>{"box " + note}) << c.what;
        const auto first = std::find(boxes.begin(), boxes.end(), pictures[0]);
        // Guards the first[-1] below. It also fails when there are no boxes at all, as begin and
        // end are then equal.
        ASSERT_NE(first, boxes.begin()) << c.what;
        EXPECT_EQ(first[-1], "box " + note) << c.what << ": the archive comes first";
        EXPECT_TRUE(Has(run.errors, std::string("エラー: ") + c.note + " " + game + "/GRP.AOS"))
            << c.what;
        EXPECT_TRUE(Has(run.errors, "ファイルオープンエラー: 不正なグラフィック指定：other"))
            << c.what;
    }
}

// The start script's stand-in returns at once and stops; then the player says that nothing can be
// played; --until-stop ends the run, and so does a close, without asking.
TEST(Runner, StartScriptThatCannotBeLoadedSaysNothingCanBePlayedAndClosesWithoutAsking) {
    const std::string retBox =
        "box デバッグ|^gsb / ^jsb のない ^ret が発行されました。\\n        "
        "スクリプトの実行を終了します。";
    const std::string nothing =
        "開始スクリプト「START」を読み込めなかったため、再生できるものがありません。";
    struct Case {
        const char* what;
        const char* startText;  // txt/START.TXT, or none
        std::string partError;
        bool archiveNamed;  // the missing script archive is named
    } cases[] = {
        {"no script at all", nullptr, "box エラー|「 START 」スクリプトファイルは存在しません。",
         true},
        {"no START label", "::OTHER\r\n^ret\r\n::END\r\n",
         "box エラー|「 START 」ラベルは存在しません。\\n「 START 」ファイルを無効化します。",
         false},
    };
    for (const Case& c : cases) {
        // The same start-up failure is ended in two ways: by --until-stop, or by a close at 1000
        // under a limit of 60000 that the run must not reach. Both must leave the same trace.
        for (const bool closed : {false, true}) {
            TempDir dir;
            const std::string game = dir / "game";
            qortest::AddWindowSkin(game);
            if (c.startText) qortest::WriteFile(game + "/txt/START.TXT", c.startText);
            qortest::WriteFile(dir / "close.txt", "1000 close\n");
            const std::string until =
                closed ? "--until 60000 --input " + (dir / "close.txt") : "--until-stop";
            const PlayerRun run = RunPlayer(dir, "--headless " + until + " " + game);
            EXPECT_EQ(run.code, 0) << c.what << ", " << until;
            if (closed) {
                // std::stoi reads the leading time and stops at the space, so "1000 exit" gives
                // 1000. The bound lies far below the 60000 limit, so only the close can have ended
                // the run.
                EXPECT_LT(std::stoi(qortest::ReadLines(dir / "t.txt").back()), 1100)
                    << c.what << ": the close ends the run at once";
            }
            // The message's lines: joined by "\\n" in the trace, by spaces on standard error.
            std::vector<std::string> lines = {nothing};
            // With a START.TXT present the script file was found and just lacks its label, so the
            // message does not blame the archive.
            if (c.archiveNamed) {
                lines.push_back("スクリプトアーカイブ SCR.AOS が見つかりません。");
                lines.push_back(game + "/SCR.AOS");
            }
            lines.push_back("ウィンドウを閉じると終了します。");
            std::string traced = "box エラー|" + lines[0], error = "エラー: " + lines[0];
            // Starts at 1 because the first line already follows the caption. With lines A, B and
            // C the trace gets "A\\nB\\nC" and standard error "A B C".
            for (size_t i = 1; i < lines.size(); ++i) {
                traced += "\\n" + lines[i];
                error += " " + lines[i];
            }
            // Comparing the whole trace also proves that no question box came between the message
            // and the exit.
            EXPECT_EQ(run.trace,
                      (std::vector<std::string>{c.partError, retBox, "stop", traced, "exit"}))
                << c.what << ", " << until;
            ASSERT_FALSE(run.errors.empty());
            EXPECT_EQ(run.errors.back(), error) << c.what;
            EXPECT_TRUE(Has(run.errors,
                            "デバッグ: ^gsb / ^jsb のない ^ret が発行されました。 "
                            "スクリプトの実行を終了します。"));
        }
    }
}

// Without a display the windowed player says so and ends at once instead of running unseen:
// whether SDL cannot open the driver asked for, or falls back on one that shows nothing.
TEST(Runner, NoDisplayIsSaidAndEndsTheRun) {
    TempDir dir;
    qortest::MakeIdleGame(dir / "game");
    const std::string env =
        "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER XDG_RUNTIME_DIR=" + dir.str() + " ";
    // The driver setting goes after the `env -u` options, where `env` takes it as an assignment,
    // so the variable is first removed and then set. The empty entry leaves it unset, and SDL
    // picks a driver itself.
    for (const char* driver : {"SDL_VIDEODRIVER=x11 ", ""}) {
        const PlayerRun run = RunPlayer(dir, "--until 3000 " + (dir / "game"), env + driver);
        EXPECT_EQ(run.code, 4) << driver;
        // Has to stop the test on a mismatch, as both entries are indexed below.
        ASSERT_EQ(run.errors.size(), 2u) << driver;
        EXPECT_TRUE(run.errors[0].starts_with("qor: no display could be opened: ")) << driver;
        EXPECT_EQ(run.errors[1], "qor: --headless runs the player without a display");
    }
}

TEST(Runner, ExitCodesOfABadInputFileAndAnOrderlyEnd) {
    TempDir dir;
    qortest::MakeIdleGame(dir / "game");
    qortest::WriteFile(dir / "bad.txt", "100 jump\n");
    EXPECT_EQ(RunPlayer(dir, "--headless --until 500 " + (dir / "game")).code, 0);
    // A bad input file gives the same code as a bad option, unlike the 3 of a missing game folder.
    EXPECT_EQ(RunPlayer(dir, "--headless --input " + (dir / "bad.txt") + " " + (dir / "game")).code,
              2);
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
    // One fault each: a shot without its "time:" part, an option without its value, an answer
    // outside the known ones, and a second game folder.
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
    // Letting go of the holder is what frees the name; the refused attempt above must not have
    // disturbed the lock or left one of its own.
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
    // RunCommand returns when the program ends, so the first copy needs its own thread. The thread
    // uses `dir` and `env` by reference and must be joined before they go; a fatal assertion
    // before the join would return with the thread still joinable and end the whole test program.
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
    // A copy that had really started would run for its 4000 ms, so ending within two seconds shows
    // that it was turned away.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    first.join();
    auto second = qortest::ReadLines(dir / "t2.txt");
    ASSERT_EQ(second.size(), 2u) << "one box, no window";
    // Searched for instead of compared whole, because the real clock makes the time at the front
    // of the line vary.
    EXPECT_NE(second[0].find("box QOR|QOR はすでに起動しています。"), std::string::npos);
    EXPECT_NE(second[1].find("exit"), std::string::npos);
}

}  // namespace
