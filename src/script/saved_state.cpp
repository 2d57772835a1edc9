// What a saved game keeps of the script engine: the position, the frames, the variables, the named
// constants, the choices and the general commands' values; and the way back to that position.
#include "script/script_engine.h"

namespace qor {

namespace {

// Copies the script engine's running state into a save record and rebuilds it from one. Save
// flattens the root context's frames into plain records; the helpers here read their fields,
// giving an empty text or 0 for an absent one. Loading takes two calls in order: ResumeScript
// reads the script file again and finds the saved line, and only after its success does Restore
// replace the frames, variables, constants and choices.
const NamedValue* Field(const NamedValue& frame, std::string_view name) {
    return frame.list ? frame.list->Find(name) : nullptr;
}

std::string Text(const NamedValue& frame, std::string_view name) {
    const NamedValue* v = Field(frame, name);
    return v ? v->s : std::string();
}

int32_t Number(const NamedValue& frame, std::string_view name) {
    const NamedValue* v = Field(frame, name);
    return v ? v->i : 0;
}

}  // namespace

void ScriptEngine::Save(SaveFile& f) const {
    f.header.memo = memoText;
    f.header.scriptFile = m_fileName;
    f.header.section = m_sectionName;
    f.header.block = m_blockName;
    // The position is the root context's, even while a macro runs in a child context; the macro's
    // own lines and variables are not saved.
    f.header.line = m_root.lineNo;
    f.state.playMode = playMode;
    f.state.waitState = static_cast<int32_t>(m_frame.waitState);
    f.state.stepFlag = m_frame.stepFlag;
    f.effects.readTextColouring = readColouring;
    f.frames.clear();
    // Bottom to top, the order in which Restore appends them. Frames of other kinds, such as
    // "top", keep only their name.
    for (const NamedValue& frame : m_root.frames) {
        SavedFrame s;
        s.name = frame.name;
        if (frame.name == "jsb") {
            s.section = Text(frame, "section");
            s.line = Number(frame, "line");
        } else if (frame.name == "gsb") {
            s.file = Text(frame, "file");
            s.section = Text(frame, "section");
            s.line = Number(frame, "line");
            s.block = Text(frame, "block");
        } else if (frame.name == "wh") {
            s.line = frame.i;
        }
        f.frames.push_back(std::move(s));
    }
    f.variables = m_vars;
    f.constants = m_constants;
    f.choices.clear();
    for (int i = 0; i < m_choices.count && i < kMaxChoices; ++i) {
        const ChoiceRecord& r = m_choices.records[i];
        f.choices.push_back({r.x, r.y, r.width, r.height, r.text});
    }
}

bool ScriptEngine::ResumeScript(const SavedHeader& h) {
    ScriptFile file;
    if (h.scriptFile.size() <= kMaxFileName) file = m_host.ReadScript(h.scriptFile);
    if (file.status != ScriptFileStatus::Loaded || file.text.size() > kMaxScriptBytes) return false;
    // The parsers stop at a zero byte, so the text ends there too.
    if (const size_t z = file.text.find('\0'); z != std::string::npos) file.text.resize(z);
    // The running tables stay as they were unless the saved section and line are in the file.
    NamedValueList lines = m_lines, sections = m_sections, locals = m_locals, macros = m_macros;
    // BuildTables overwrites all five tables, so they are copied first for the way back.
    const std::vector<int> sourceLines = m_sourceLines;
    BuildTables(file.text, h.section);
    const NamedValue* section = m_sections.Find(h.section);
    if (!section || h.line < section->i ||
        m_lines.FindIt(std::to_string(h.line)) == m_lines.end()) {
        m_lines = std::move(lines);
        m_sections = std::move(sections);
        m_locals = std::move(locals);
        m_macros = std::move(macros);
        m_sourceLines = sourceLines;
        // The root's node pointed into the line list that was replaced, so it is looked up again
        // by its number.
        SetPosition(m_root, m_root.lineNo);
        return false;
    }
    // Nothing can fail from here on. Macro contexts belong to the run being left.
    m_root.child.reset();
    m_fileName = h.scriptFile;
    m_sectionName = h.section;
    // Local labels are collected from the line after the section's label.
    FillLocalLabels(section->i + 1);
    m_blockName = h.block;
    SetPosition(m_root, h.line);
    m_onFallback = false;
    sceneFlags.scenePending = 0;
    ResetReadMarkCache();
    return true;
}

void ScriptEngine::Restore(const SaveFile& f) {
    memoText = f.header.memo.substr(0, kMaxMemo);
    playMode = f.state.playMode;
    readColouring = f.effects.readTextColouring != 0 ? 1 : 0;
    // Rebuilds each frame with the field names Save reads; a record with an unknown name is
    // dropped.
    m_root.frames.Clear();
    for (const SavedFrame& s : f.frames) {
        if (s.name == "top") {
            m_root.frames.AppendInt("top", 0);
        } else if (s.name == "jsb" || s.name == "gsb") {
            NamedValue& frame = m_root.frames.Append(s.name, kTagList);
            frame.list = std::make_unique<NamedValueList>();
            if (s.name == "gsb") frame.list->AppendString("file", s.file);
            frame.list->AppendString("section", s.section);
            frame.list->AppendInt("line", s.line);
            if (s.name == "gsb") frame.list->AppendString("block", s.block);
        } else if (s.name == "wh") {
            m_root.frames.AppendInt("wh", s.line);
        }
    }
    // The bottom entry must be "top", even when no frame was saved.
    if (m_root.frames.empty()) m_root.frames.AppendInt("top", 0);
    m_vars = f.variables;
    // Reg takes the first variable for "reg". RegisterPredefined also refills the constants, so
    // the saved ones must be assigned after it.
    if (m_vars.empty() || m_vars.First()->name != "reg") RegisterPredefined();
    m_constants = f.constants;
    m_choices = ChoiceTable{};
    // Surplus saved choices are dropped, so the count stays within the record array.
    m_choices.count = static_cast<int>(std::min<size_t>(f.choices.size(), kMaxChoices));
    for (int i = 0; i < m_choices.count; ++i) {
        const SavedChoice& s = f.choices[i];
        ChoiceRecord& r = m_choices.records[i];
        r.x = static_cast<int16_t>(s.x), r.y = static_cast<int16_t>(s.y);
        r.width = static_cast<int16_t>(s.width), r.height = static_cast<int16_t>(s.height);
        r.text = s.text.substr(0, 255);
    }
    m_choices.highlighted = -1;
    // Needs playMode set above, since mode 0 enables saving and loading. It also clears the
    // operations and ends any wait, whatever wait state was saved.
    ResumeAfterLoad();
    m_frame.frameStep = FrameStep::Interpreter;
    SetCaption();
}

}  // namespace qor
