// Fuzz target: the script loader over any bytes, then the parser and evaluators over every line
// it produced, and a few hundred interpreter steps.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/platform.h"
#include "script/script_engine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::unique_ptr<qor::platform::Platform> platform = [] {
        qor::platform::RunOptions o;
        o.headless = true;
        return qor::platform::CreateHeadlessPlatform(o);
    }();
    qor::FrameControl frame;
    qor::ScriptEngine engine(*platform, frame);
    engine.HostHooks().messageBox = [](std::string_view, std::string_view) {};
    const std::string text(reinterpret_cast<const char*>(data), size);
    engine.HostHooks().readScript = [&text](std::string_view) {
        return qor::ScriptFile{qor::ScriptFileStatus::Loaded, text};
    };
    engine.RegisterPredefined();
    engine.playMode = size % 3;
    engine.LoadScript("FUZZ", "START");
    for (const qor::NamedValue& line : engine.Lines()) {
        const char* p = line.s.c_str();
        std::string name;
        engine.ParseCommand(p, name);
        engine.ParseArguments(p);
        p = line.s.c_str();
        engine.EvalIntExpr(p);
        p = line.s.c_str();
        engine.EvalCondition(p);
    }
    engine.StartScenario();
    for (int i = 0; i < 200 && !engine.Stopped(); ++i) {
        frame.waitState = 0;
        frame.stepRepeatRequest = 0;
        frame.frameStep();
    }
    return 0;
}
