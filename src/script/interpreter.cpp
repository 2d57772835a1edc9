// The interpreter: one line at a time, control statements, labels, choice blocks and macro calls.
#include <cstdlib>

#include "script/command_table.h"
#include "script/script_engine.h"
#include "script/sjis.h"

namespace qor {

namespace {

using Node = NamedValueList::iterator;

// A script line is stored as a named value: the name is its line number in decimal and s is its
// text.
int LineOf(const NamedValue& n) {
    return std::atoi(n.name.c_str());
}

bool IsIdentStart(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// The keyword of a control line ("^kw..."), or -1 for other lines.
int KeywordOf(const std::string& line) {
    if (line.empty() || line[0] != '^') return -1;
    // Starts after the ^ and stops at the first character outside a word, so "^if(%a==1)" yields
    // "if". An unknown word gives -1 like a plain line, so the block searches pass over it.
    size_t n = 1;
    while (n < line.size() && IsIdentStart(static_cast<unsigned char>(line[n]))) ++n;
    return FindKeyword(std::string_view(line).substr(1, n - 1));
}

// Pairs an opening keyword with its closing one for SkipBlock; -1 means that the keyword opens no
// block.
int EndOf(int openKw) {
    switch (openKw) {
        case kw::if_:
            return kw::endi;
        case kw::sw:
            return kw::ends;
        case kw::wh:
            return kw::endw;
        case kw::for_:
            return kw::endf;
        case kw::do_:
            return kw::untl;
        case kw::macro:
            return kw::endm;
        default:
            return -1;
    }
}

// The argument text of a control line: what follows its "(".
const char* AfterParen(const std::string& line) {
    const size_t p = line.find('(');
    // The pointer refers into the line itself and is valid while that line exists. Without a
    // bracket it points at the terminating zero, so the reader sees empty text.
    return p == std::string::npos ? line.c_str() + line.size() : line.c_str() + p + 1;
}

// Splits "FILE.LABEL)" into its parts; "SCENE1)" alone means the label START. A file name followed
// by neither a dot nor a bracket is refused, which is why ReadTarget adds a bracket to text taken
// from a variable.
bool SplitGoTarget(std::string_view s, std::string& file, std::string& label) {
    size_t n = 0;
    while (n < s.size() && (IsIdentStart(static_cast<unsigned char>(s[n])) ||
                            (IsLead(static_cast<unsigned char>(s[n])) && n + 1 < s.size()))) {
        // Two-byte characters are taken whole, so a second byte is not tested as a character of
        // its own.
        n += IsLead(static_cast<unsigned char>(s[n])) ? 2 : 1;
    }
    file.assign(s.substr(0, n));
    if (n < s.size() && s[n] == ')') {
        label = "START";
        return !file.empty();
    }
    if (n < s.size() && s[n] == '.') {
        size_t m = n + 1;
        while (m < s.size() && s[m] != ')') ++m;
        label.assign(s.substr(n + 1, m - n - 1));
        return !label.empty();
    }
    return false;
}

}  // namespace

Node ScriptEngine::LineNode(ExecContext& ctx, int line) {
    NamedValueList& lines = *ctx.lines;
    if (ctx.node != lines.end()) {
        const int here = LineOf(*ctx.node);
        if (std::abs(line - here) < line) {
            Node it = ctx.node;
            for (int n = here; n < line && it != lines.end(); ++n) ++it;
            for (int n = here; n > line && it != lines.begin(); --n) --it;
            // The walk assumes consecutive numbers; if it ends on a different number, the lookup
            // below decides.
            if (it != lines.end() && LineOf(*it) == line) return it;
        }
    }
    return lines.FindIt(std::to_string(line));
}

bool ScriptEngine::SetPosition(ExecContext& ctx, int line) {
    Node it = LineNode(ctx, line);
    if (it == ctx.lines->end() && line != 0) return false;
    ctx.node = it;
    ctx.lineNo = line;
    return true;
}

// The start node must lie inside the block, after its opening line. Depth counts nested blocks of
// the same kind; other kinds are ignored. The result is the matching closing line, or the end of
// the list when there is none, which callers must test before using it.
Node ScriptEngine::SkipBlock(ExecContext& ctx, Node node, int kind, bool stopAtBranch) {
    const int endKw = EndOf(kind);
    int depth = 0;
    for (; node != ctx.lines->end(); ++node) {
        const int k = KeywordOf(node->s);
        if (k < 0) continue;
        if (k == kind) {
            ++depth;
        } else if (k == endKw) {
            // A closing line at depth 0 belongs to the block being left; a deeper one closes a
            // nested block.
            if (depth == 0) return node;
            --depth;
        } else if (stopAtBranch && depth == 0 && kind == kw::if_ &&
                   (k == kw::else_ || k == kw::elif)) {
            return node;
        }
    }
    return node;
}

// Runs one statement in the root context without moving the script position or recording a read
// mark.
void ScriptEngine::ExecuteStatement(std::string_view line) {
    const std::string l(line);
    m_frame.stepRepeatRequest = 1;
    Dispatch(m_root, l);
}

void ScriptEngine::ExecuteLine(ExecContext& ctx) {
    // Asks for another step in this frame by default; statements that must let the frame be shown
    // or have to wait set it back to 0.
    m_frame.stepRepeatRequest = 1;
    // The end iterator doubles as "before the first line", as in a new macro context or after
    // SetPosition with 0, so it leads to the first line here.
    ctx.node = ctx.node == ctx.lines->end() ? ctx.lines->begin() : std::next(ctx.node);
    ++ctx.lineNo;
    ctx.textWrite = ctx.textStart;
    // Falling off the end stops the script. This holds for a macro body too, which is left through
    // ^endm.
    if (ctx.node == ctx.lines->end()) {
        Report("デバッグ", Sjis("スクリプトの最後の行を越えて実行しようとしました。\n        "
                                "スクリプトの実行を終了します。"));
        StopScript();
        return;
    }
    // Must come before Dispatch, since a jump changes the names that form the key. The mark uses
    // the root's line, so lines inside a macro count for the line that called it.
    MarkRead();
    Dispatch(ctx, ctx.node->s);
}

// The first byte picks the kind of statement. It is read as unsigned so that Shift-JIS lead bytes
// compare correctly.
void ScriptEngine::Dispatch(ExecContext& ctx, const std::string& line) {
    const unsigned char c = line.empty() ? 0 : static_cast<unsigned char>(line[0]);
    if (c == 0 || IsLead(c) || c == '[' || c == '\\' || c == '@') {
        if (line.empty())
            m_text.EmptyStatement();
        else
            m_text.TextStatement(line);
        return;
    }
    switch (c) {
        case '$':
            StringAssignment(line.c_str());
            return;
        case '%':
            IntAssignment(line.c_str());
            return;
        case '/':
            RunChoiceBlock(line);
            return;
        case '>':
            m_text.SelectWindow(line);
            return;
        case '^':
            RunControl(ctx, line.c_str());
            return;
        case ':':
            // A label line just renames the block used in the read mark key. Lines starting with
            // "::" have no effect, and a name that is too long is reported and leaves the old one
            // in place.
            if (line.size() > 1 && line[1] != ':') {
                if (line.size() - 1 > kMaxSectionName)
                    Report("デバッグ", Fmt("ラベル名 %s が長すぎます。", line.c_str() + 1));
                else
                    m_blockName = line.substr(1);
            }
            return;
        default:
            // Lines beginning with any other character are passed over silently.
            if (IsIdentStart(c)) RunCommand(line.c_str());
            return;
    }
}

void ScriptEngine::RunCommand(const char* p) {
    std::string name;
    const int id = ParseCommand(p, name);
    // Built-in commands are looked up first, so a macro with the name of a command cannot be
    // reached from here.
    if (id < 0) {
        if (NamedValue* m = m_macros.Find(name))
            CallMacro(*m);
        else
            Report("デバッグ", Fmt("コマンドまたはマクロ %s は定義されていません。", name.c_str()));
        return;
    }
    m_commandId = id;
    if (id < kFirstArgumentCommand) {
        // The text is copied into a member, so what the command reads does not depend on the
        // script line staying in place.
        m_commandBuffer.assign(p);
        RunVariableCommand(id, m_commandBuffer.c_str());
        return;
    }
    // Fills m_args, which the registry handler receives at the end.
    ParseArguments(p);
    switch (id) {
        case cmd::chon:
        case cmd::choff:
        case cmd::bgon:
        case cmd::bgoff:
        case cmd::cgon:
        case cmd::cgoff:
        case cmd::mono:
        case cmd::fill:
            // These commands change the picture but leave the change pending for a transition; the
            // group below performs one and clears the flag.
            sceneFlags.scenePending = 1;
            break;
        case cmd::ef:
        case cmd::ud:
        case cmd::bout:
        case cmd::bin:
        case cmd::wout:
        case cmd::win:
            sceneFlags.scenePending = sceneFlags.faded = 0;
            break;
        default:
            break;
    }
    switch (id) {
        case cmd::ef:
        case cmd::ud:
        case cmd::bout:
        case cmd::bin:
        case cmd::wout:
        case cmd::win:
        case cmd::pause:
        case cmd::wait:
        case cmd::wndon:
        case cmd::wndoff:
            // Ends the run of statements in this frame, so the effect, window change or wait takes
            // hold before the next statement.
            m_frame.stepRepeatRequest = 0;
            break;
        default:
            break;
    }
    // Has to stay the last step: backtitle drops the root's child contexts, so a macro that issued
    // it may be gone when this returns.
    m_registry.Run(id, m_args);
}

// Sets up a child context and returns; no line of the macro runs here. The body is stepped by
// later calls of ExecuteLine until ^endm removes the context.
void ScriptEngine::CallMacro(NamedValue& macro) {
    int depth = 0;
    for (ExecContext* c = m_root.child.get(); c; c = c->child.get()) ++depth;
    // Bounds a macro that calls itself, directly or through others.
    if (depth >= kMaxMacroDepth) {
        Report("デバッグ", Fmt("マクロ %s の呼び出しが深すぎます。", macro.name.c_str()));
        return;
    }
    if (!macro.list) return;
    auto child = std::make_unique<ExecContext>();
    // Borrowed, not copied: the macro's list must stay alive and unchanged while the child runs.
    child->lines = macro.list.get();
    child->node = child->lines->end();
    child->frames.AppendInt("top", 0);
    Innermost().child = std::move(child);
}

// Gives the target text with its closing bracket, whichever way it was written. A variable holding
// "SCENE1.A" yields "SCENE1.A)", the same form as a literal target.
std::optional<std::string> ScriptEngine::ReadTarget(ExecContext& ctx, const char*& p) {
    if (*p == '(') ++p;
    if (*p == '$') {
        ++p;
        const std::string name = ReadIdentifier(p);
        const NamedValue* v = ctx.vars.Find(name);
        // The context's own variables hide engine variables of the same name.
        if (!v) v = m_vars.Find(name);
        if (!v || v->tag != kTagString) {
            Report("デバッグ", Fmt("変数 $%s は宣言されていません。", name.c_str()));
            return std::nullopt;
        }
        return v->s + ")";
    }
    return std::string(p);
}

// A target starting with a dot stays in the current script; others load a file. The checks come
// before the first change of state, so most bad targets leave position, names and frames as they
// were.
bool ScriptEngine::JumpToTarget(ExecContext& ctx, std::string_view target, bool isGsb) {
    std::string file, label;
    const bool local = !target.empty() && target[0] == '.';
    if (local) {
        size_t m = 1;
        while (m < target.size() && target[m] != ')') ++m;
        label.assign(target.substr(1, m - 1));
    } else if (!SplitGoTarget(target, file, label)) {
        Report("スクリプトエラー", Sjis("^go のジャンプ先指定が間違っています。"));
        return false;
    }
    if (file.size() > kMaxFileName || label.size() > kMaxSectionName) {
        Report("スクリプトエラー",
               Fmt("ジャンプ先 %s が長すぎます。", std::string(target).c_str()));
        return false;
    }
    // Sections are looked up for local targets alone; for another file the label is handed to
    // LoadScript.
    const NamedValue* section = local ? m_sections.Find(label) : nullptr;
    if (local && !section) {
        Report("デバッグ", Fmt("ジャンプ先のラベル %s は存在しません。", label.c_str()));
        return false;
    }
    if (isGsb) {
        if (CallTooDeep(ctx)) return false;
        // The frame records where the call stood. It has to be built before the names below are
        // overwritten; ^ret reads the four entries back by name.
        NamedValue& f = ctx.frames.Append("gsb", kTagList);
        f.list = std::make_unique<NamedValueList>();
        f.list->AppendString("file", m_fileName);
        f.list->AppendString("section", m_sectionName);
        f.list->AppendInt("line", ctx.lineNo);
        f.list->AppendString("block", m_blockName);
    }
    if (local) {
        const int line = section->i;
        SetPosition(ctx, line);
        m_sectionName = label;
        m_blockName = label;
        // Local labels belong to a section, so ^jp and ^jsb need them collected again from the
        // line after its label.
        FillLocalLabels(line + 1);
    } else {
        m_fileName = file;
        m_sectionName = label;
        m_blockName = label;
        LoadScript(file, label);
    }
    ResetReadMarkCache();
    return true;
}

bool ScriptEngine::CallTooDeep(const ExecContext& ctx) {
    // The count covers the whole frame stack, so "top" and open loops use up depth as well. On
    // true the script has already been stopped and the caller just returns.
    if (ctx.frames.size() <= kMaxCallDepth) return false;
    Report("デバッグ", Sjis("^gsb / ^jsb の呼び出しが深すぎます。\n        "
                            "スクリプトの実行を終了します。"));
    StopScript();
    return true;
}

void ScriptEngine::LoopBack(ExecContext& ctx, bool isCont) {
    Node frame = ctx.frames.end();
    // Running to the end of the list leaves the last match, which is the innermost loop.
    for (auto it = ctx.frames.begin(); it != ctx.frames.end(); ++it)
        if (it->name == "wh") frame = it;
    if (frame == ctx.frames.end()) {
        Report("デバッグ", Sjis(isCont ? "^wh のない ^cont が発行されました。"
                                       : "^wh のない ^endw が発行されました。"));
        return;
    }
    const int whLine = frame->i;
    Node whNode = LineNode(ctx, whLine);
    // If these lines do not contain the recorded one, the frame is dropped and execution goes on
    // after the current line.
    if (whNode == ctx.lines->end()) {
        ctx.frames.Remove(frame);
        return;
    }
    const char* cond = AfterParen(whNode->s);
    if (EvalCondition(cond)) {
        // The frame stays. The ^wh line itself is not run again, so no second frame is pushed for
        // the same loop.
        SetPosition(ctx, whLine);
        return;
    }
    ctx.frames.Remove(frame);
    // Searching from the line after ^wh passes nested loops in balanced pairs.
    if (isCont) AfterEndw(ctx, std::next(whNode));
}

// Leaves the position on the closing ^endw, which is therefore not executed; callers must have
// removed the loop's frame already.
void ScriptEngine::AfterEndw(ExecContext& ctx, Node from) {
    Node end = SkipBlock(ctx, from, kw::wh, false);
    if (end == ctx.lines->end()) {
        Report(
            "デバッグ",
            Sjis(
                "^wh に対応する ^endw が見つかりません。\n        スクリプトの実行を終了します。"));
        StopScript();
        return;
    }
    SetPosition(ctx, LineOf(*end));
}

const NamedValue* ScriptEngine::SwitchSubject(const char*& p) {
    if (*p == '(') ++p;
    const char type = *p;
    if (type == '$' || type == '%') ++p;
    const std::string name = ReadIdentifier(p);
    const NamedValue* v = m_vars.Find(name);
    // The tag of a value is compared with the type character itself, so $ and % variables qualify
    // and the type must match the declaration.
    if (v && v->tag == type) return v;
    Report("デバッグ", Fmt("^sw の変数 %c%s は宣言されていません。", type, name.c_str()));
    return nullptr;
}

void ScriptEngine::RunControl(ExecContext& ctx, const char* p) {
    ++p;
    const std::string word = ReadIdentifier(p);
    const int k = FindKeyword(word);
    // Contexts are told apart by address: whatever is not the root is a macro.
    const bool inMacro = &ctx != &m_root;
    const int here = ctx.lineNo;
    auto missingEnd = [&](std::string_view what) {
        Report("デバッグ",
               Fmt("%s に対応する終わりが見つかりません。\n        スクリプトの実行を終了します。",
                   std::string(what).c_str()));
        StopScript();
    };
    // These keywords work with the section, block and label tables of the main script, while a
    // macro runs its own list of lines.
    if (inMacro && (k == kw::jp || k == kw::go || k == kw::jsb || k == kw::gsb || k == kw::ret)) {
        Report("デバッグ", Fmt("マクロの中では ^%s は使えません。", word.c_str()));
        return;
    }
    switch (k) {
        case kw::jp:
        case kw::jsb: {
            if (*p == '(') ++p;
            std::string label;
            if (*p == '$') {
                auto t = ReadTarget(ctx, p);
                if (!t) return;
                // Removes the bracket that ReadTarget added, since a local label is looked up
                // bare.
                label = t->substr(0, t->size() - 1);
            } else {
                label = ReadIdentifier(p);
            }
            const NamedValue* l = m_locals.Find(label);
            if (!l) {
                Report("デバッグ", Fmt("ジャンプ先のラベル %s は存在しません。", label.c_str()));
                return;
            }
            if (k == kw::jsb) {
                if (CallTooDeep(ctx)) return;
                NamedValue& f = ctx.frames.Append("jsb", kTagList);
                f.list = std::make_unique<NamedValueList>();
                f.list->AppendString("section", m_sectionName);
                // The line of the ^jsb itself is stored; restoring it makes the following line run
                // next.
                f.list->AppendInt("line", here);
            }
            SetPosition(ctx, l->i);
            m_blockName = label;
            if (k == kw::jp) {
                // A plain jump abandons open loops and ^jsb calls. It unwinds no further than a
                // ^gsb frame, so that ^ret can still go back to the calling file.
                bool hasGsb = false;
                for (const NamedValue& f : ctx.frames) hasGsb = hasGsb || f.name == "gsb";
                ctx.frames.PopBackTo(hasGsb ? "gsb" : "top");
            }
            return;
        }
        case kw::go:
        case kw::gsb: {
            auto target = ReadTarget(ctx, p);
            if (!target) return;
            // Frames are unwound after a successful jump alone; a refused ^go keeps the open loops
            // and calls.
            if (JumpToTarget(ctx, *target, k == kw::gsb) && k == kw::go)
                ctx.frames.PopBackTo("top");
            return;
        }
        case kw::ret: {
            Node frame = ctx.frames.end();
            // Finds the innermost call. Loop frames opened since that call lie above it and are
            // removed with it.
            for (auto it = ctx.frames.begin(); it != ctx.frames.end(); ++it)
                if (it->name == "jsb" || it->name == "gsb") frame = it;
            if (frame == ctx.frames.end()) {
                Report("デバッグ", Sjis("^gsb / ^jsb のない ^ret が発行されました。\n        "
                                        "スクリプトの実行を終了します。"));
                StopScript();
                return;
            }
            while (std::prev(ctx.frames.end()) != frame) ctx.frames.RemoveLast();
            // Moved out first, because RemoveLast destroys the entry and its list is still needed
            // below.
            const NamedValue f = std::move(*frame);
            ctx.frames.RemoveLast();
            if (!f.list) return;
            // A ^jsb stays within the loaded script, so restoring the line is enough.
            if (f.name == "jsb") {
                const NamedValue* line = f.list->Find("line");
                SetPosition(ctx, line ? line->i : here);
                m_blockName.clear();
                return;
            }
            const NamedValue* file = f.list->Find("file");
            const NamedValue* section = f.list->Find("section");
            const NamedValue* line = f.list->Find("line");
            const NamedValue* block = f.list->Find("block");
            m_fileName = file ? file->s : std::string();
            m_sectionName = section ? section->s : std::string();
            // The script must be loaded before the position is set, because the saved line number
            // refers to its lines.
            LoadScript(m_fileName, m_sectionName);
            m_blockName = block ? block->s : std::string();
            ResetReadMarkCache();
            MarkRead();
            SetPosition(ctx, line ? line->i : 0);
            return;
        }
        case kw::if_: {
            m_blockName = "^if" + std::to_string(here);
            const char* cond = AfterParen(ctx.node->s);
            if (EvalCondition(cond)) return;
            for (Node n = std::next(ctx.node); n != ctx.lines->end(); ++n) {
                const int nk = KeywordOf(n->s);
                if (nk == kw::if_) {
                    // A nested ^if is passed as a whole, so its branches are not mistaken for
                    // those of this one.
                    n = SkipBlock(ctx, std::next(n), kw::if_, false);
                    if (n == ctx.lines->end()) break;
                } else if (nk == kw::endi || nk == kw::else_ || (nk == kw::elif && [&] {
                               const char* c2 = AfterParen(n->s);
                               return EvalCondition(c2) != 0;
                           }())) {
                    SetPosition(ctx, LineOf(*n));
                    m_blockName = "^if" + std::to_string(LineOf(*n));
                    return;
                }
                if (nk >= 0) m_blockName = "^if" + std::to_string(LineOf(*n));
            }
            missingEnd("^if");
            return;
        }
        case kw::elif:
        case kw::else_: {
            // Branch selection steps over the chosen ^elif or ^else line, so executing one means
            // that the branch before it has finished; the rest is skipped up to ^endi.
            Node end = SkipBlock(ctx, std::next(ctx.node), kw::if_, false);
            if (end == ctx.lines->end()) return missingEnd("^if");
            SetPosition(ctx, LineOf(*end));
            return;
        }
        case kw::endi:
            m_blockName = "^if" + std::to_string(here);
            return;
        case kw::sw: {
            m_blockName = "^sw" + std::to_string(here);
            // With a null subject no ^case matches, and the search settles on ^df or ^ends.
            const NamedValue* v = SwitchSubject(p);
            for (Node n = std::next(ctx.node); n != ctx.lines->end(); ++n) {
                const int nk = KeywordOf(n->s);
                // The first hit in line order wins, so a ^df is taken before any ^case that
                // follows it.
                bool enter = nk == kw::ends || nk == kw::df;
                if (nk == kw::sw) {
                    n = SkipBlock(ctx, std::next(n), kw::sw, false);
                    if (n == ctx.lines->end()) break;
                } else if (nk == kw::case_ && v) {
                    const char* c = AfterParen(n->s);
                    if (v->tag == kTagString) {
                        // The opening quote of a string case is optional.
                        if (*c == '"') ++c;
                        enter = ReadString(c) == v->s;
                    } else {
                        enter = NumberValue(ReadNumber(c)) == v->i;
                    }
                }
                if (nk >= 0) m_blockName = "^sw" + std::to_string(LineOf(*n));
                if (enter) {
                    SetPosition(ctx, LineOf(*n));
                    return;
                }
            }
            missingEnd("^sw");
            return;
        }
        case kw::case_:
        case kw::df: {
            // As with ^elif, arriving here means that the previous case has ended; cases do not
            // fall through.
            Node end = SkipBlock(ctx, std::next(ctx.node), kw::sw, false);
            if (end == ctx.lines->end()) return missingEnd("^sw");
            SetPosition(ctx, LineOf(*end));
            return;
        }
        case kw::ends:
            m_blockName = "^sw" + std::to_string(here);
            return;
        case kw::wh: {
            const char* cond = AfterParen(ctx.node->s);
            if (EvalCondition(cond)) {
                // Pushed when the loop is entered and kept across rounds; LoopBack and ^brk use
                // the recorded line and remove the frame.
                ctx.frames.AppendInt("wh", here);
                return;
            }
            Node end = SkipBlock(ctx, std::next(ctx.node), kw::wh, false);
            if (end == ctx.lines->end()) return missingEnd("^wh");
            SetPosition(ctx, LineOf(*end));
            return;
        }
        case kw::endw:
            LoopBack(ctx, false);
            return;
        case kw::cont:
            LoopBack(ctx, true);
            return;
        case kw::brk: {
            Node frame = ctx.frames.end();
            for (auto it = ctx.frames.begin(); it != ctx.frames.end(); ++it)
                if (it->name == "wh") frame = it;
            if (frame == ctx.frames.end()) {
                Report("デバッグ", Sjis("^wh のない ^brk が発行されました。"));
                return;
            }
            while (std::prev(ctx.frames.end()) != frame) ctx.frames.RemoveLast();
            ctx.frames.RemoveLast();
            // The search can start right after ^brk, since the first unmatched ^endw from there
            // closes this loop.
            AfterEndw(ctx, std::next(ctx.node));
            return;
        }
        case kw::endm:
            if (inMacro) {
                for (ExecContext* c = &m_root; c->child; c = c->child.get()) {
                    if (c->child.get() == &ctx) {
                        // Frees ctx itself, so nothing after this may use it; the parent is found
                        // by walking down from the root, as contexts link downwards.
                        c->child.reset();
                        break;
                    }
                }
            }
            return;
        default:
            return;  // for, endf, do, untl, macro and unknown keywords
    }
}

void ScriptEngine::RunChoiceBlock(const std::string& line) {
    // Ends this frame's run of statements so that the choices can be shown.
    m_frame.stepRepeatRequest = 0;
    IChoiceWindow& window = m_text.ChoiceWindow();
    ChoiceMetrics m;
    if (!window.CurrentWindow(m)) {
        Report("デバッグ", Sjis("名前ラベルを表示するカレントウィンドウが設定されていません。"));
        return;
    }
    std::vector<std::string> texts;
    std::string cur;
    // Starts after the first slash. Empty pieces are dropped, so "/YES//NO" gives two choices.
    for (size_t i = 1; i < line.size();) {
        const unsigned char c = static_cast<unsigned char>(line[i]);
        if (c == '/') {
            if (!cur.empty()) texts.push_back(cur);
            cur.clear();
            ++i;
            continue;
        }
        // A two-byte character is copied whole, so its second byte is not tested as a separator.
        const size_t w = IsLead(c) && i + 1 < line.size() ? 2 : 1;
        cur.append(line, i, w);
        i += w;
    }
    if (!cur.empty()) texts.push_back(cur);
    if (texts.empty()) {
        Report("デバッグ", Sjis("選択肢がありません。"));
        return;
    }
    if (texts.size() > kMaxChoices) texts.resize(kMaxChoices);
    window.ShowIfHidden();
    // Guards the division by perRow below against a window without columns.
    const int perRow = m.charsPerRow > 0 ? m.charsPerRow : 1;
    const int width = (m.glyphWidth + m.pitch) * perRow;
    const int height = m.glyphHeight + m.lineSpacing;
    int shift = 0;
    std::string joined;
    // Runs over the unused records too, so no text from an earlier block remains.
    for (int i = 0; i < kMaxChoices; ++i) {
        ChoiceRecord& r = m_choices.records[i];
        r = ChoiceRecord{};
        r.width = static_cast<int16_t>(width);
        r.height = static_cast<int16_t>(height);
        r.x = static_cast<int16_t>(m.textX + width * (i / kMaxChoices));
        // With i below kMaxChoices the remainder is i itself and the quotient above is 0, so
        // choices stand in one column; shift moves them below earlier choices that wrap.
        r.y = static_cast<int16_t>(m.textY + height * (i % kMaxChoices) + shift);
        if (i >= static_cast<int>(texts.size())) continue;
        r.text.assign(CutAtCharBoundary(texts[i], 255));
        // Counts two-byte cells, rounding up: 5 bytes take 3 cells.
        const int chars = static_cast<int>((r.text.size() + 1) / 2);
        // With 10 cells per row, 25 cells need 2 extra rows; the record becomes 3 rows high and
        // later choices move down by 2.
        const int extraRows = chars > 0 ? (chars - 1) / perRow : 0;
        r.height = static_cast<int16_t>(height * (1 + extraRows));
        shift += height * extraRows;
        if (i) joined += '|';
        joined += r.text;
    }
    m_choices.count = static_cast<int>(texts.size());
    m_choices.highlighted = -1;
    m_frame.waitState = kWaitChoice;
    m_platform.trace().Event("choice", joined);
    window.DrawChoices(m_choices);
    // A skip that was to run until the next choice ends here, and the host's check mark is cleared
    // along with it.
    if (m_frame.textAdvanceMode == kAdvanceSkipToChoice) {
        m_frame.textAdvanceMode = kAdvanceNormal;
        m_host.CheckSkipToChoice(false);
    }
}

}  // namespace qor
