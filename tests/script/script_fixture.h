// A fresh script engine on the headless platform, with its message boxes collected and its script
// files served from memory (written in UTF-8, given CR LF line ends).
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/text_codec.h"
#include "script/script_engine.h"

namespace qortest {

inline std::string U(std::string_view utf8) { return qor::Sjis(utf8); }
inline std::string Utf8(std::string_view sjis) { return qor::platform::SjisToUtf8(sjis); }

// UTF-8 script text with "\n" line ends, as CP932 with CR LF.
inline std::string ScriptText(std::string_view utf8) {
    std::string crlf;
    for (char c : utf8) {
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    auto s = qor::platform::Utf8ToSjis(crlf);
    EXPECT_TRUE(s.has_value());
    return s.value_or("");
}

struct ScriptFixture {
    ScriptFixture() {
        qor::platform::RunOptions o;
        o.headless = true;
        platform = qor::platform::CreateHeadlessPlatform(o);
        engine = std::make_unique<qor::ScriptEngine>(*platform, frame);
        engine->HostHooks().messageBox = [this](std::string_view caption, std::string_view text) {
            boxes.push_back(Utf8(caption) + "|" + Utf8(text));
        };
        engine->HostHooks().readScript = [this](std::string_view name) {
            qor::ScriptFile file;
            auto it = files.find(std::string(name));
            if (it != files.end()) file = {qor::ScriptFileStatus::Loaded, it->second};
            return file;
        };
        engine->RegisterPredefined();
        engine->Variables().Find("dbg")->SetInt(1);
    }

    void AddFile(const std::string& name, std::string_view utf8) { files[name] = ScriptText(utf8); }

    // Loads START and runs frame steps until the script stops, waits, or `maxSteps` pass.
    void Run(int maxSteps = 1000) {
        engine->StartScenario();
        Steps(maxSteps);
    }
    // One frame's steps: the frame step, repeated while it asks for it.
    void Frame() {
        do {
            frame.stepRepeatRequest = 0;
            frame.frameStep();
        } while (frame.stepRepeatRequest && !engine->Stopped());
    }
    void Steps(int maxSteps) {
        for (int i = 0; i < maxSteps && !engine->Stopped(); ++i) {
            Frame();
            if (frame.waitState != 0 && frame.waitState != qor::kWaitTimed) break;
            if (frame.waitState == qor::kWaitTimed) platform->clock().SleepMs(10);
        }
    }

    // The texts of the "debug" boxes, in order.
    std::vector<std::string> Debug() const {
        std::vector<std::string> out;
        const std::string prefix = "debugコマンド実行|";
        for (const auto& b : boxes)
            if (b.starts_with(prefix)) out.push_back(b.substr(prefix.size()));
        return out;
    }
    // The other boxes.
    std::vector<std::string> Diagnostics() const {
        std::vector<std::string> out;
        for (const auto& b : boxes)
            if (!b.starts_with("debugコマンド実行|")) out.push_back(b);
        return out;
    }
    bool HasBox(std::string_view part) const {
        for (const auto& b : boxes)
            if (b.find(part) != std::string::npos) return true;
        return false;
    }
    // Runs one statement (UTF-8) in the root context.
    void Exec(std::string_view utf8) { engine->ExecuteStatement(U(utf8)); }
    qor::NamedValue* Var(std::string_view name) { return engine->Variables().Find(name); }

    std::unique_ptr<qor::platform::Platform> platform;
    qor::FrameControl frame;
    std::unique_ptr<qor::ScriptEngine> engine;
    std::map<std::string, std::string> files;
    std::vector<std::string> boxes;
};

}  // namespace qortest
