// A whole engine on the headless platform, run over a small game made by the test: its scripts
// written in UTF-8 and built with qortool, read marks and sounds as the test gives them, and an
// input script applied on the virtual clock.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/app_base.h"
#include "persistence/global_files.h"
#include "platform/text_codec.h"
#include "test_support.h"

namespace qortest {

class EngineRig {
  public:
    EngineRig() : game(dir / "game") { AddWindowSkin(game); }

    // A script file of the game, from UTF-8 text.
    void Script(const std::string& name, const std::string& utf8) {
        const std::string src = dir / (name + ".utf8.txt");
        WriteFile(src, utf8);
        std::filesystem::create_directories(game + "/txt");
        ASSERT_EQ(RunCommand(QortoolBinary() + " script build " + src + " " + game + "/txt/" +
                             name + ".TXT"),
                  0)
            << name << " has diagnostics";
    }
    // Every line of the START section counts as read before.
    void AllRead() {
        qor::NamedValueList marks;
        marks.AppendInt("START,START,", 100000);
        const std::vector<uint8_t> bytes = qor::EncodeReadMarks(marks);
        WriteFile(game + "/save/readal.dat", std::string(bytes.begin(), bytes.end()));
    }
    // A quiet tone of `seconds` as a loose sound file ("cv/ko001.wav").
    void Tone(const std::string& rel, double seconds) { WriteTone(game + "/" + rel, seconds); }

    // Starts the engine with the input lines ("MS ACTION ARGS"); false when start-up failed.
    bool Start(const std::vector<std::string>& input, uint32_t untilMs) {
        std::string lines;
        for (const std::string& l : input) lines += l + "\n";
        WriteFile(dir / "input.txt", lines);
        app.reset();  // an earlier run's engine goes before the platform it ran on
        qor::platform::RunOptions o;
        o.headless = true;
        o.inputFile = dir / "input.txt";
        o.untilMs = untilMs;
        o.answer = answer;
        o.shots = shots;
        o.traceFile = dir / "trace.txt";
        platform = qor::platform::CreateHeadlessPlatform(o);
        app = std::make_unique<qor::CAppBase>(*platform);
        return app->Startup(game);
    }
    // The frame loop until the run is over; the engine's state stays for the test to look at.
    void Run() { app->Run(); }
    // The frame loop's passes until the virtual clock reaches `ms` (the run goes on after).
    void RunUntil(uint32_t ms) {
        qor::CQorBase& c = core();
        while (platform->clock().NowMs() < ms && c.FrameLoopPass()) {
            c.Actions().InputDispatch();
            c.FrameUpdate();
            c.Screens().PresentFrame();
        }
    }
    // Start, then run.
    void Play(const std::vector<std::string>& input, uint32_t untilMs) {
        ASSERT_TRUE(Start(input, untilMs));
        Run();
    }

    qor::CQorBase& core() { return *app->Core(); }
    qor::Engine& engine() { return app->Core()->Subsystems(); }

    // The trace without its times, and only the lines of one kind ("text", "box", ...).
    std::vector<std::string> Events(const std::string& kind) const {
        return TraceEvents(dir / "trace.txt", kind);
    }
    // The virtual time of the first trace line that contains `part`; -1 when none does.
    int TimeOf(const std::string& part) const {
        for (const std::string& line : ReadLines(dir / "trace.txt"))
            if (line.find(part) != std::string::npos) return std::stoi(line);
        return -1;
    }

    // How the run's message boxes are answered, and the shots it writes.
    qor::platform::AnswerPolicy answer = qor::platform::AnswerPolicy::First;
    std::vector<qor::platform::Shot> shots;
    TempDir dir;
    const std::string game;
    std::unique_ptr<qor::platform::Platform> platform;
    std::unique_ptr<qor::CAppBase> app;
};

// The opening of a test script: play mode 1 (clicks count), one message window shown at the
// bottom of the picture.
inline const char* kWindowSetup =
    "::START\n"
    "mode(1)\n"
    "wnd(1)\n"
    "wnd(0,SIZE,760,180)\n"
    "wnd(0,POS,20,400)\n"
    "wnd(0,TXT,36,24,8,1,5,26)\n"
    "wndon(0)\n";

}  // namespace qortest
