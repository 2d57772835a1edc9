// A fresh script engine on the headless platform, with its message boxes collected and its script
// files served from memory (written in UTF-8, given CR LF line ends).
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/text_codec.h"
#include "qortool/offline_script_host.h"
#include "script/script_engine.h"

namespace qortest {

inline std::string U(std::string_view utf8) {
    return qor::Sjis(utf8);
}
inline std::string Utf8(std::string_view sjis) {
    return qor::platform::SjisToUtf8(sjis);
}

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

// The script engine's surroundings as the tests see them: files from memory, every message box
// collected, and what the engine asked of the layers above counted.
struct FakeScriptHost : qortool::OfflineScriptHost {
    std::vector<std::string> boxes;  // "CAPTION|TEXT", UTF-8
    std::vector<std::string> texts;  // the text statements (UTF-8)
    std::string caption;             // the last caption (UTF-8)
    int globalsSaved = 0, readMarksSaved = 0, backTitles = 0;
    qor::IChoiceWindow* choiceWindow = nullptr;  // none: no message window is current
    std::function<void()> onText;                // runs after a text statement was recorded

    void MessageBox(std::string_view caption, std::string_view text) override {
        boxes.push_back(Utf8(caption) + "|" + Utf8(text));
    }
    void SaveGlobals() override { ++globalsSaved; }
    void SaveReadMarks() override { ++readMarksSaved; }
    void SetCaption(std::string_view c) override { caption = Utf8(c); }
    void BackToTitle() override { ++backTitles; }
    void TextStatement(std::string_view line) override {
        texts.emplace_back(Utf8(line));
        if (onText) onText();
    }
    qor::IChoiceWindow& ChoiceWindow() override {
        return choiceWindow ? *choiceWindow : OfflineScriptHost::ChoiceWindow();
    }
};

// The headless platform's run options.
inline qor::platform::RunOptions HeadlessOptions() {
    qor::platform::RunOptions o;
    o.headless = true;
    return o;
}

struct ScriptFixture {
    // On the headless platform, or on one the test makes.
    explicit ScriptFixture(std::unique_ptr<qor::platform::Platform> on =
                               qor::platform::CreateHeadlessPlatform(HeadlessOptions()))
        : platform(std::move(on)) {
        engine = std::make_unique<qor::ScriptEngine>(*platform, frame, host, host);
        engine->RegisterPredefined();
        engine->Variables().Find("dbg")->SetInt(1);
    }

    void AddFile(const std::string& name, std::string_view utf8) {
        host.files[name] = ScriptText(utf8);
    }

    // Loads START and runs frame steps until the script stops, waits, or `maxSteps` pass.
    void Run(int maxSteps = 1000) {
        engine->StartScenario();
        Steps(maxSteps);
    }
    // One frame's steps: the frame step, repeated while it asks for it.
    void Frame() {
        frame.frameStatements = 0;
        do {
            frame.stepRepeatRequest = 0;
            engine->RunFrameStep();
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
        for (const auto& b : host.boxes)
            if (b.starts_with(prefix)) out.push_back(b.substr(prefix.size()));
        return out;
    }
    // The other boxes.
    std::vector<std::string> Diagnostics() const {
        std::vector<std::string> out;
        for (const auto& b : host.boxes)
            if (!b.starts_with("debugコマンド実行|")) out.push_back(b);
        return out;
    }
    bool HasBox(std::string_view part) const {
        for (const auto& b : host.boxes)
            if (b.find(part) != std::string::npos) return true;
        return false;
    }
    // Runs one statement (UTF-8) in the root context.
    void Exec(std::string_view utf8) { engine->ExecuteStatement(U(utf8)); }
    qor::NamedValue* Var(std::string_view name) { return engine->Variables().Find(name); }

    std::unique_ptr<qor::platform::Platform> platform;
    qor::FrameControl frame;
    FakeScriptHost host;
    std::map<std::string, std::string, std::less<>>& files = host.files;
    std::vector<std::string>& boxes = host.boxes;
    std::unique_ptr<qor::ScriptEngine> engine;
};

}  // namespace qortest
