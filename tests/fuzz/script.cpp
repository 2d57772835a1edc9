// Fuzz target: the script loader over any bytes, then the parser and evaluators over every line
// it produced, and a few hundred interpreter steps.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/platform.h"
#include "qortool/offline_script_host.h"
#include "script/script_engine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::unique_ptr<qor::platform::Platform> platform = [] {
        qor::platform::RunOptions o;
        o.headless = true;
        return qor::platform::CreateHeadlessPlatform(o);
    }();
    qor::FrameControl frame;
    // Every script name reads the fuzzed text.
    struct Host : qortool::OfflineScriptHost {
        std::string text;
        qor::ScriptFile ReadScript(std::string_view) override {
            return {qor::ScriptFileStatus::Loaded, text};
        }
    } host;
    host.text.assign(reinterpret_cast<const char*>(data), size);
    qor::ScriptEngine engine(*platform, frame, host, host);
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
        frame.frameStatements = 0;
        engine.RunFrameStep();
    }
    return 0;
}
