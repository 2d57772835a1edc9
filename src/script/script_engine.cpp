// The script engine's start, restart and the shared helpers of its parts.
#include "script/script_engine.h"

#include "platform/error_box.h"
#include "platform/text_codec.h"
#include "script/command_table.h"

namespace qor {

ScriptEngine::ScriptEngine(platform::Platform& platform, FrameControl& frame, IScriptHost& host,
                           IScriptText& text)
    : m_platform(platform), m_frame(frame), m_host(host), m_text(text) {
    m_root.lines = &m_lines;
    m_root.node = m_lines.end();
    m_root.frames.AppendInt("top", 0);
    m_commandBuffer.reserve(kLineBufferBytes);
    RegisterGeneralCommands();
}

ScriptEngine::~ScriptEngine() = default;

void ScriptEngine::Report(std::string_view captionUtf8, std::string_view textSjis) {
    m_host.MessageBox(Sjis(captionUtf8), textSjis);
}

void ScriptEngine::RegisterPredefined() {
    if (!m_vars.Find("reg")) {
        m_vars.AppendString("reg", "");
        m_vars.AppendInt("dbg", 0);
        m_vars.AppendString("bgm", "");
    }
    m_constants.Clear();
    for (const NamedConstant& c : StartConstants()) m_constants.AppendInt(c.name, c.value);
}

NamedValue& ScriptEngine::Reg() {
    if (m_vars.empty() || m_vars.First()->name != "reg") RegisterPredefined();
    return *m_vars.First();
}

void ScriptEngine::SetRegInt(int32_t v) {
    Reg().SetInt(v);
}
void ScriptEngine::SetRegString(std::string_view v) {
    Reg().SetString(v);
}

ExecContext& ScriptEngine::Innermost() {
    ExecContext* c = &m_root;
    while (c->child) c = c->child.get();
    return *c;
}

void ScriptEngine::StartScenario() {
    m_fileName = "START";
    m_sectionName = "START";
    LoadScript("START", "START");
    m_fileName = "START";
    m_sectionName = "START";
    m_blockName.clear();
    MarkRead();
    m_frame.frameStep = FrameStep::ScenarioStart;
}

void ScriptEngine::RunFrameStep() {
    if (m_frame.frameStep == FrameStep::ScenarioStart)
        ScenarioStartStep();
    else
        InterpreterStep();
}

void ScriptEngine::ScenarioStartStep() {
    // A skip by a held Ctrl goes on into the scenario; the release of the key ends it.
    if (m_frame.textAdvanceMode != kAdvanceSkipCtrl) m_frame.textAdvanceMode = kAdvanceNormal;
    m_frame.waitState = kWaitNone;
    m_commandId = -1;
    m_stopped = false;
    // The position rests on the label line so that the first step runs the line after it.
    m_frame.frameStep = FrameStep::Interpreter;
    if (playMode == 0) saveEnabled = loadEnabled = 1;
    m_host.ScenarioStarting();
}

void ScriptEngine::ResumeAfterLoad() {
    ClearOperations();
    m_frame.waitState = kWaitNone;
    m_commandId = -1;
    m_stopped = false;
    if (playMode == 0) saveEnabled = loadEnabled = 1;
}

void ScriptEngine::InterpreterStep() {
    if (m_frame.waitState == kWaitTimed) {
        const uint32_t elapsed = m_platform.clock().NowMs() - waitStart;
        if (elapsed < waitLength && m_frame.textAdvanceMode != kAdvanceSkipCtrl &&
            m_frame.textAdvanceMode != kAdvanceSkipToChoice) {
            m_frame.stepFlag = 0;
        } else {
            waitLength = waitStart = 0;
            m_frame.waitState = kWaitNone;
        }
    }
    // Auto advance and the page turn of the skip modes belong to the text layer.
    m_text.StepPrelude();
    if (m_frame.waitState != kWaitNone || m_stopped) return;
    m_frame.stepFlag = 1;
    if (StepBudgetSpent()) return;
    ExecuteLine(Innermost());
}

bool ScriptEngine::StepBudgetSpent() {
    platform::IClock& clock = m_platform.clock();
    // Statements take no time on the virtual clock: there only their count ends a frame, and the
    // frame that used its budget is charged the budget's time, so that a run which never waits
    // still sees the clock move on.
    const bool virtualClock = clock.IsVirtual();
    const uint32_t now = virtualClock ? 0 : clock.NowMs();
    if (m_frame.frameStatements == 0) m_frameStartMs = now;
    if (m_frame.frameStatements < kMaxStatementsPerStep && now - m_frameStartMs < kStepBudgetMs) {
        ++m_frame.frameStatements;
        return false;
    }
    if (virtualClock) clock.SleepMs(kStepBudgetMs);
    m_frame.stepRepeatRequest = 0;
    return true;
}

void ScriptEngine::DeclareModeGlobal(int mode) {
    modeValue = mode;
    GlobalCommand("(%Mode01," + std::to_string(mode) + ")");
}

void ScriptEngine::StopScript() {
    m_stopped = true;
    m_platform.ScriptStopped();
}

void ScriptEngine::SetOperation(const Operation& op) {
    m_ops.SetCurrent(op);
    m_frame.statementKind = m_ops.Current().kind;
}

void ScriptEngine::PushOperation(const Operation& op) {
    m_ops.Push(op);
    m_frame.statementKind = m_ops.Current().kind;
}

void ScriptEngine::PopOperation() {
    m_ops.Pop();
    m_frame.statementKind = m_ops.Current().kind;
}

void ScriptEngine::ClearOperations() {
    m_ops.Clear();
    m_frame.statementKind = kStatementNone;
}

void ScriptEngine::SelectChoice(int index) {
    if (m_frame.waitState != kWaitChoice || index < 0 || index >= m_choices.count) return;
    SetRegInt(index);
    m_choices.count = 0;
    m_choices.highlighted = 0;
    m_frame.waitState = kWaitNone;
}

}  // namespace qor
