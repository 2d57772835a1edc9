// The script engine's program-wide state and its operations: loading, parsing, evaluating and
// running the scenario script. The engine core owns one; a test can build a fresh one.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/named_value.h"
#include "persistence/save_file.h"
#include "platform/platform.h"
#include "script/arguments.h"
#include "script/choices.h"
#include "script/command_registry.h"
#include "script/frame_control.h"
#include "script/operation_queue.h"
#include "script/script_file.h"
#include "script/script_host.h"

namespace qor {

inline constexpr size_t kMaxScriptBytes = 4194304;
inline constexpr size_t kLineBufferBytes = 65536;
inline constexpr size_t kMaxFileName = 15, kMaxSectionName = 31, kMaxMemo = 67;
// Macro calls nested deeper than this are refused: a macro that calls itself would never end.
inline constexpr int kMaxMacroDepth = 64;
// The budget of one frame's statements, so that a run which never waits still lets frames pass:
// at most this many statements, a script load counting kLoadStatements and one more for each line
// it reads, and on the real clock no more than kStepBudgetMs of their time. A frame that used its
// budget ends; the run goes on in the next frame.
inline constexpr int kMaxStatementsPerStep = 100000;
inline constexpr int kLoadStatements = 64;
inline constexpr uint32_t kStepBudgetMs = 33;
// Calls (with the loops open in them) nested deeper than this stop the script: a subroutine that
// calls itself for ever would otherwise grow without end.
inline constexpr size_t kMaxCallDepth = 1024;

// One running script: the file's lines, or a macro body.
struct ExecContext {
    NamedValueList* lines = nullptr;
    NamedValueList::iterator node;  // the line executed last; lines->end() before the first line
    int lineNo = 0;
    NamedValueList frames;  // bottom entry "top"
    NamedValueList vars;    // a macro's own variables
    int textStart = 0, textWrite = 0;
    NamedValue* readMark = nullptr;
    std::unique_ptr<ExecContext> child;
};

class ScriptEngine {
  public:
    ScriptEngine(platform::Platform& platform, FrameControl& frame, IScriptHost& host,
                 IScriptText& text);
    ~ScriptEngine();
    ScriptEngine(const ScriptEngine&) = delete;
    ScriptEngine& operator=(const ScriptEngine&) = delete;

    CommandRegistry& Registry() { return m_registry; }
    FrameControl& Frame() { return m_frame; }
    platform::Platform& Platform() { return m_platform; }

    // ---- Start and restart ----
    // Predefined variables and named constants.
    void RegisterPredefined();
    // Loads "START", makes it the current file and section, records the first read mark and
    // installs the scenario start step.
    void StartScenario();
    // The frame step the frame update runs: the scenario start step or the interpreter step.
    void RunFrameStep();
    void ScenarioStartStep();
    void InterpreterStep();
    void ResumeAfterLoad();

    // ---- Saved games ----
    // The position, frames, variables, named constants, choices, play mode, memo and read-text
    // switch into their records.
    void Save(SaveFile& save) const;
    // The saved script file read again and positioned at its section, block and line; false, with
    // the running tables as they were and no message, when the file, the section or the line is
    // not there.
    bool ResumeScript(const SavedHeader& header);
    // The records back into the engine, after ResumeScript; the interpreter goes on from there.
    void Restore(const SaveFile& save);
    // Declares "%Mode01" with the core's mode value, as the "global" command does.
    void DeclareModeGlobal(int modeValue);
    void BackTitle();
    bool Stopped() const { return m_stopped; }

    // ---- Loading ----
    // Builds the tables from the named file; 1.
    int LoadScript(std::string_view fileName, std::string_view startLabel = {});
    // Builds the tables from text already read (used by LoadScript and by tools).
    void LoadScriptText(std::string text, std::string_view fileName, std::string_view startLabel);
    // True while the tables hold the fallback script: the last file or start label asked for
    // could not be loaded.
    bool OnFallbackScript() const { return m_onFallback; }
    // Reads the next logical line at pos into out; returns the position after it.
    size_t ReadScriptLine(std::string_view text, size_t pos, std::string& out);
    // Physical line (1-based) of the text where the loader is, and the physical line each line
    // of the line table began on; for the diagnostics of tools.
    int LoadLine() const { return m_loadLine; }
    const std::vector<int>& SourceLines() const { return m_sourceLines; }

    // ---- Parsing and evaluating (cursor-based, over zero-terminated statement text) ----
    std::string ReadIdentifier(const char*& p);
    std::string ReadOperator(const char*& p);
    // The string after its opening quote, up to and past the closing one (reported when missing).
    std::string ReadString(const char*& p);
    std::string ReadNumber(const char*& p);
    static int32_t NumberValue(std::string_view token);
    // The command id, or -1; the cursor is left after the name.
    int ParseCommand(const char*& p, std::string& name);
    void ParseArguments(const char*& p);
    int32_t EvalIntExpr(const char*& p);
    int EvalCondition(const char*& p);
    // The variable a ^sw line switches on, read after the keyword; null, after its message, when
    // no variable of that name and type is declared.
    const NamedValue* SwitchSubject(const char*& p);

    // ---- Executing ----
    // Runs one statement line directly in the root context (tests, tools).
    void ExecuteStatement(std::string_view line);
    void ExecuteLine(ExecContext& ctx);
    ExecContext& Root() { return m_root; }
    ExecContext& Innermost();

    // ---- Variables ----
    NamedValueList& Variables() { return m_vars; }
    NamedValueList& Constants() { return m_constants; }
    NamedValueList& Globals() { return m_globals; }
    NamedValueList& ReadMarks() { return m_readMarks; }
    NamedValue& Reg();
    void SetRegInt(int32_t v);
    void SetRegString(std::string_view v);
    // The "global" command's worker over an argument text such as "(%Mode01,1)".
    void GlobalCommand(std::string_view argText);

    // ---- Read marks ----
    void MarkRead();
    // The current line counts as read when its block's mark lies beyond it.
    bool IsRead();
    // The current line is not behind the furthest line read in its block by more than one line.
    bool LineIsNew();
    void ResetReadMarkCache();

    // ---- Tables and names ----
    NamedValueList& Lines() { return m_lines; }
    NamedValueList& Sections() { return m_sections; }
    NamedValueList& LocalLabels() { return m_locals; }
    NamedValueList& Macros() { return m_macros; }
    const std::string& FileName() const { return m_fileName; }
    const std::string& SectionName() const { return m_sectionName; }
    const std::string& BlockName() const { return m_blockName; }
    int CommandId() const { return m_commandId; }
    const ArgumentSlots& Args() const { return m_args; }
    ArgumentSlots& Args() { return m_args; }
    std::string& CommandBuffer() { return m_commandBuffer; }

    // ---- Waits, choices, operations ----
    ChoiceTable& Choices() { return m_choices; }
    // Takes the choice of that index (0-based): "reg" := index, the wait ends.
    void SelectChoice(int index);
    void SetOperation(const Operation& op);
    void PushOperation(const Operation& op);
    void PopOperation();
    void ClearOperations();
    OperationQueue& Operations() { return m_ops; }

    // ---- Values of the general commands ----
    int playMode = 0;
    int saveEnabled = 0, loadEnabled = 0;
    int readColouring = 1;
    SceneFlags sceneFlags;
    std::string titleText;
    std::string memoText;
    uint32_t waitStart = 0, waitLength = 0;
    int modeValue = 1;

    // Reports a diagnostic with its caption (both UTF-8 source literals, converted here).
    void Report(std::string_view captionUtf8, std::string_view textSjis);
    // The engine's seeded generator, 0..32767: seeded once, from the clock's seconds, at its first
    // use. "rand" and the scene's random animation waits draw from it.
    int RandomDraw();

  private:
    // Loader
    void BuildTables(std::string_view text, std::string_view startLabel);
    bool DefineMacro(std::string_view name, std::string_view text, size_t& pos);
    void FillLocalLabels(int fromLine);
    // Parser helpers
    void ReadTextLine(std::string_view text, size_t& pos, std::string& out);
    void ReadStatementLine(std::string_view text, size_t& pos, std::string& out);
    void ReadChoiceBlock(std::string_view text, size_t& pos, std::string& out);
    // Interpreter
    void Dispatch(ExecContext& ctx, const std::string& line);
    void RunCommand(const char* p);
    void RunControl(ExecContext& ctx, const char* p);
    void RunChoiceBlock(const std::string& line);
    void CallMacro(NamedValue& macro);
    // The node of a line, or the end. Lines are numbered 1, 2, ... in list order, so it is reached
    // from the current line when that is nearer than the first: going back to the start of a
    // loop costs the loop's length, not its distance from the top of the file.
    NamedValueList::iterator LineNode(ExecContext& ctx, int line);
    bool SetPosition(ExecContext& ctx, int line);
    NamedValueList::iterator SkipBlock(ExecContext& ctx, NamedValueList::iterator node, int kind,
                                       bool stopAtBranch);
    void StopScript();
    // Whether this frame's statements have used their budget; if so the frame ends here.
    bool StepBudgetSpent();
    // Refuses a call beyond kMaxCallDepth: reports it and stops the script.
    bool CallTooDeep(const ExecContext& ctx);
    std::optional<std::string> ReadTarget(ExecContext& ctx, const char*& p);
    bool JumpToTarget(ExecContext& ctx, std::string_view target, bool isGsb);
    void LoopBack(ExecContext& ctx, bool isCont);
    void AfterEndw(ExecContext& ctx, NamedValueList::iterator from);
    // Variables
    NamedValue* FindVar(std::string_view name);
    NamedValue* FindAssignTarget(std::string_view name);
    // Reads the name after the tag character at p; the declared target, or null after a message.
    NamedValue* AssignTarget(const char*& p, char tag);
    void StringAssignment(const char* p);
    void IntAssignment(const char* p);
    void RunVariableCommand(int id, const char* p);
    void DebugCommand(const char* p);
    void VarCommand(const char* p);
    void DefCommand(const char* p);
    void ContainerCommand(int id);
    // General commands
    void RegisterGeneralCommands();
    void SetCaption();

    platform::Platform& m_platform;
    FrameControl& m_frame;
    IScriptHost& m_host;
    IScriptText& m_text;
    CommandRegistry m_registry;

    NamedValueList m_lines, m_sections, m_locals, m_macros;
    NamedValueList m_vars, m_constants, m_globals, m_readMarks;
    NamedValue* m_readMarkCache = nullptr;
    ExecContext m_root;
    std::string m_fileName, m_sectionName, m_blockName;
    int m_commandId = -1;
    ArgumentSlots m_args;
    std::string m_commandBuffer;
    OperationQueue m_ops;
    ChoiceTable m_choices;
    bool m_stopped = false;
    uint32_t m_frameStartMs = 0;  // the clock at this frame's first statement
    int m_loadLine = 1, m_lineStart = 1;
    std::vector<int> m_sourceLines;
    bool m_onFallback = false;
    bool m_nameLabelSeen = false;
    std::string m_caption;
    uint32_t m_randState = 0;
    bool m_randSeeded = false;
};

}  // namespace qor
