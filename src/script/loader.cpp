// Script loading: line normalisation, the line, section, local-label and macro tables, and the
// fallback script.
#include <cstdio>

#include "platform/text_codec.h"
#include "script/command_table.h"
#include "script/script_engine.h"
#include "script/sjis.h"

namespace qor {

namespace {

constexpr std::string_view kFallbackScript = "::START\r\n^ret\r\n::END\r\n";

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// Takes an unsigned char because a signed one would turn bytes from 0x80 up negative. Bytes that
// open text, a choice block or a comment are left out; ReadScriptLine tests for them separately.
bool IsStatementStart(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '^' || c == ':' || c == '$' || c == '%' || c == '!' || c == '>';
}

// The reader's view of the raw text: physical lines end with LF (a CR before it belongs to it).
struct Text {
    std::string_view t;
    // Points at m_loadLine, so the const methods can still advance the engine's count of physical
    // lines.
    int* line;
    bool End(size_t p) const { return p >= t.size(); }
    // True at the end of the text as well, which is what stops the scanning loops on a last line
    // without LF. A CR with no LF after it is ordinary data.
    bool Eol(size_t p) const {
        return p >= t.size() || t[p] == '\n' ||
               (t[p] == '\r' && p + 1 < t.size() && t[p + 1] == '\n');
    }
    // Gives 0 past the end, so callers can peek one byte ahead without a bounds test.
    unsigned char At(size_t p) const { return p < t.size() ? static_cast<unsigned char>(t[p]) : 0; }
    // Only the LF is counted, so CR LF adds one line and a call at the end of the text adds none.
    void SkipEol(size_t& p) const {
        if (p < t.size() && t[p] == '\r') ++p;
        if (p < t.size() && t[p] == '\n') {
            ++p;
            ++*line;
        }
    }
    void ToEol(size_t& p) const {
        while (!Eol(p)) ++p;
    }
    void SkipRest(size_t& p) const {
        ToEol(p);
        SkipEol(p);
    }
};

}  // namespace

// Reads one logical line from pos into out and returns the position after it. A blank physical
// line yields an empty out, while a comment line yields nothing and reading goes on: for "#x", an
// empty line and "^ret", the first call returns the empty line and the second "^ret".
size_t ScriptEngine::ReadScriptLine(std::string_view raw, size_t pos, std::string& out) {
    const Text text{raw, &m_loadLine};
    out.clear();
    for (;;) {
        while (!text.End(pos) && IsBlank(raw[pos])) ++pos;
        // Taken after comment lines have been passed and before a reader moves m_loadLine, so a
        // logical line spanning several physical ones is recorded under its first.
        m_lineStart = m_loadLine;
        if (text.End(pos)) return pos;
        if (text.Eol(pos)) {
            text.SkipEol(pos);
            return pos;
        }
        const unsigned char c = text.At(pos);
        if (c == '#') {
            text.SkipRest(pos);
            continue;
        }
        m_lineStart = m_loadLine;
        if (IsLead(c) || c == '[' || c == '\\' || c == '@') {
            ReadTextLine(raw, pos, out);
        } else if (IsStatementStart(c)) {
            ReadStatementLine(raw, pos, out);
        } else if (c == '/') {
            ReadChoiceBlock(raw, pos, out);
        } else {
            // An unknown first character: the line yields an empty line and its line end a second.
            text.ToEol(pos);
        }
        return pos;
    }
}

// Copies one physical line without its blanks and cuts it at the first '#', quoted or not: "^macro
// (\"a\") # x" becomes "^macro(\"a\")". Later code relies on this compact form when it tests
// prefixes and takes fixed offsets.
void ScriptEngine::ReadStatementLine(std::string_view raw, size_t& pos, std::string& out) {
    const Text text{raw, &m_loadLine};
    size_t eol = raw.find('\n', pos);
    if (eol == std::string_view::npos) eol = raw.size();
    // The CR is dropped only when an LF follows it, the same rule as Text::Eol.
    size_t end = eol > pos && raw[eol - 1] == '\r' && eol < raw.size() ? eol - 1 : eol;
    if (const size_t hash = raw.substr(pos, end - pos).find('#'); hash != std::string_view::npos)
        end = pos + hash;
    for (size_t i = pos; i < end; ++i) {
        const char c = raw[i];
        if (IsBlank(c)) continue;
        if (out.size() >= kLineBufferBytes - 1) {
            Report("デバッグ", Sjis("1行が長すぎます。以降は読み捨てます。"));
            break;
        }
        out.push_back(c);
    }
    // Continues from the real line end rather than from where copying stopped, so a comment or an
    // overlong tail is passed over too.
    pos = eol;
    text.SkipEol(pos);
}

// Folds a block that may span many physical lines into one logical line, up to and including the
// closing "//". Only two-byte characters and slashes survive; line ends, blanks, other single
// bytes and comments drop out. "/あ", "/い" and "//" on three lines become "/あ/い//".
void ScriptEngine::ReadChoiceBlock(std::string_view raw, size_t& pos, std::string& out) {
    const Text text{raw, &m_loadLine};
    out.push_back('/');
    ++pos;
    for (;;) {
        if (text.End(pos)) {
            Report("デバッグ", Sjis("選択肢の終わり // が見つかりません。"));
            // The terminator is supplied here, so the stored line ends in "//" even when the
            // script's block does not.
            out += "//";
            return;
        }
        if (out.size() >= kLineBufferBytes - 3) {
            Report("デバッグ", Sjis("選択肢が長すぎます。以降は読み捨てます。"));
            out += "//";
            // Resume after the block's end so that its remaining text is not read as lines.
            const size_t end = raw.find("//", pos);
            pos = end == std::string_view::npos ? raw.size() : end + 2;
            text.SkipRest(pos);
            return;
        }
        const unsigned char c = text.At(pos);
        if (text.Eol(pos)) {
            text.SkipEol(pos);
        } else if (IsLead(c) && !text.Eol(pos + 1)) {
            out.append(raw.substr(pos, 2));
            pos += 2;
        } else if (c == '/') {
            if (text.At(pos + 1) == '/') {
                out += "//";
                pos += 2;
                text.SkipRest(pos);
                return;
            }
            out.push_back('/');
            ++pos;
        } else if (c == '#') {
            text.SkipRest(pos);
        } else {
            ++pos;
        }
    }
}

// Builds one logical line of display text, checking and copying its control codes. Physical lines
// are joined with the two characters backslash and n, not a real line feed: "あ" followed by "い"
// gives "あ\nい". With playMode 2 they stay separate lines unless a name label has been seen.
void ScriptEngine::ReadTextLine(std::string_view raw, size_t& pos, std::string& out) {
    const Text text{raw, &m_loadLine};
    bool nameLabel = false;
    // Reports the text gathered so far and drops the rest of the physical line. What is already in
    // out stays there and becomes the line's content.
    auto badText = [&](std::string_view caption) {
        Report(caption, out);
        text.SkipRest(pos);
    };
    for (;;) {
        // Tested before each step because a step can add two bytes, a whole character or a code.
        if (out.size() >= kLineBufferBytes - 2) {
            Report("デバッグ", Sjis("1行が長すぎます。以降は読み捨てます。"));
            text.SkipRest(pos);
            return;
        }
        if (text.Eol(pos)) {
            text.SkipEol(pos);
            const bool joining = playMode != 2 || nameLabel;
            const unsigned char next = text.At(pos);
            // The next line is judged by its very first byte, so one that is indented or begins
            // with '[' or a backslash starts a new logical line.
            if (joining && !text.End(pos) && (IsLead(next) || next == '@')) {
                out += "\\n";
                continue;
            }
            return;
        }
        const unsigned char c = text.At(pos);
        if (IsBlank(c)) {
            ++pos;
        } else if (c == '#') {
            // Stops at the line end instead of passing it, so the branch above still decides
            // whether the next line joins.
            text.ToEol(pos);
        } else if (c == '[') {
            out.push_back('[');
            ++pos;
            bool closed = false;
            while (!text.Eol(pos)) {
                const unsigned char b = text.At(pos);
                // A pair is copied whole because the second byte of a Shift-JIS character can
                // equal ']' (0x5D) and would otherwise close the label early.
                if (IsLead(b) && !text.Eol(pos + 1)) {
                    out.append(raw.substr(pos, 2));
                    pos += 2;
                    continue;
                }
                out.push_back(static_cast<char>(b));
                ++pos;
                if (b == ']') {
                    closed = true;
                    break;
                }
                // Leaves the label unclosed, so it is reported as malformed, and the size test at
                // the top of the outer loop then ends the line.
                if (out.size() >= kLineBufferBytes - 2) break;
            }
            nameLabel = true;
            if (!closed) {
                Report("デバッグ", Sjis("名前表示指定が不正です。"));
                continue;
            }
            while (!text.Eol(pos) && IsBlank(raw[pos])) ++pos;
            if (text.At(pos) == '#') text.ToEol(pos);
            if (text.Eol(pos)) {
                // The name label ends the physical line: its text is the next physical line.
                text.SkipEol(pos);
                while (!text.End(pos) && IsBlank(raw[pos])) ++pos;
                // An empty line or the end of the text here leaves the label standing alone.
                // Otherwise the loop goes on with no join code inserted: "[名]" followed by "あ"
                // gives "[名]あ".
                if (text.Eol(pos)) {
                    text.SkipEol(pos);
                    return;
                }
            } else if (!IsLead(text.At(pos))) {
                Report("デバッグ", Sjis("名前表示指定が不正です。"));
            }
        } else if (c == '\\' || c == '@') {
            const unsigned char t = text.At(pos + 1);
            // Copies the single bytes that follow a code as its argument, up to a two-byte
            // character, another code, a '[' or the line end. Blanks and '#' are taken along like
            // other bytes.
            auto singleRun = [&] {
                while (!text.Eol(pos)) {
                    const unsigned char b = text.At(pos);
                    if (IsLead(b) || b == '\\' || b == '@' || b == '[') break;
                    out.push_back(static_cast<char>(b));
                    ++pos;
                    if (out.size() >= kLineBufferBytes - 2) break;
                }
            };
            if (t == 'c' || t == 'C') {
                out.append(raw.substr(pos, 2));
                pos += 2;
                singleRun();
                if (text.Eol(pos)) text.SkipEol(pos);  // the text goes on on the next line
            } else if (std::string_view("iInNpPfF0123456789").find(static_cast<char>(t)) !=
                           std::string_view::npos &&
                       t != 0) {
                // These codes take no argument run, so a plain single byte straight after one is
                // handled by the main loop, where it is rejected unless it is a blank, '#', '[' or
                // the start of another code.
                out.append(raw.substr(pos, 2));
                pos += 2;
            } else if (t == 's' || t == 'S') {
                out.append(raw.substr(pos, 2));
                pos += 2;
                // Unlike the c code, the line end is left in place, so the usual joining rule
                // applies to it.
                singleRun();
            } else if (t != 0 && std::string_view("hHtTvV").find(static_cast<char>(t)) !=
                                     std::string_view::npos) {
                // Both bytes are passed over without being copied, so these codes never reach the
                // stored line.
                pos += 2;
            } else {
                badText("表示文字列が不正です");
                return;
            }
        } else if (IsLead(c)) {
            if (text.Eol(pos + 1)) {
                ++pos;  // a lead byte cut by the line end has no character to show
            } else {
                out.append(raw.substr(pos, 2));
                pos += 2;
            }
        } else {
            // Added before the report so that the message shows the offending byte.
            out.push_back(static_cast<char>(c));
            ++pos;
            badText("表示文字列が不正です。");
            return;
        }
    }
}

// Reads a macro body starting at pos, up to and including its ^endm line, and files it in
// m_macros. False means the name was refused before any body was read, and the caller then treats
// the body as ordinary lines. True means the body was consumed, even if nothing was stored.
bool ScriptEngine::DefineMacro(std::string_view rawName, std::string_view text, size_t& pos) {
    std::string name(rawName);
    if (!name.empty() && name[0] == '$') {
        const NamedValue* v = m_vars.Find(name.substr(1));
        // A name starting with '$' is looked up as a variable. One that is unknown or not a string
        // gives an empty name, which is refused below.
        name = v && v->tag == kTagString ? v->s : std::string();
    }
    char msg[600];
    if (FindCommand(name) >= 0) {
        std::snprintf(msg, sizeof msg, Sjis("マクロ名にキーワード %s は使用できません。").c_str(),
                      name.c_str());
        Report("マクロ名設定エラー", msg);
        return false;
    }
    if (name.empty() || name.size() > kMaxValueName) {
        std::snprintf(msg, sizeof msg, Sjis("マクロ名 %.242s が不正です。").c_str(), name.c_str());
        Report("マクロ名設定エラー", msg);
        return false;
    }
    // Body lines are keyed "1", "2" and so on, and the ^endm line is kept as the last one.
    NamedValueList body;
    std::string line;
    bool ended = false;
    for (int n = 1; pos < text.size(); ++n) {
        pos = ReadScriptLine(text, pos, line);
        body.AppendString(std::to_string(n), line);
        if (line.starts_with("^endm")) {
            ended = true;
            break;
        }
    }
    if (!ended) {
        std::snprintf(msg, sizeof msg, Sjis("マクロ %s に ^endm がありません。").c_str(),
                      name.c_str());
        Report("マクロ名設定エラー", msg);
        // Without ^endm the search has run to the end of the text, so pos is there and no lines
        // follow for the caller.
        return true;
    }
    if (NamedValue* existing = m_macros.Find(name)) {
        // Reloading the file that defined it brings the same body again; only a different body
        // is a second definition. Either way the body is consumed, so line numbers stay.
        bool same = existing->list && existing->list->size() == body.size();
        // Equal sizes are checked first so that both iterators can advance together without one
        // running past its end.
        if (same) {
            auto a = existing->list->begin();
            for (auto b = body.begin(); b != body.end(); ++a, ++b) same = same && a->s == b->s;
        }
        if (!same) {
            std::snprintf(msg, sizeof msg, Sjis("マクロ名 %s は既に使用されています。").c_str(),
                          name.c_str());
            Report("マクロ名設定エラー", msg);
        }
        return true;
    }
    NamedValue& m = m_macros.Append(name, kTagList);
    m.list = std::make_unique<NamedValueList>(std::move(body));
    return true;
}

void ScriptEngine::BuildTables(std::string_view text, std::string_view startLabel) {
    // m_macros is not cleared here, so macros from earlier loads stay defined.
    m_lines.Clear();
    m_root.node = m_lines.end();  // the position went with the old lines
    m_sections.Clear();
    m_locals.Clear();
    m_sourceLines.clear();
    m_loadLine = 1;
    std::string line;
    size_t pos = 0;
    int n = 1;
    while (pos < text.size()) {
        const size_t before = pos;
        pos = ReadScriptLine(text, pos, line);
        if (line.starts_with("^macro")) {
            // Skips the eight characters of ^macro(" to reach the name, which ends at the next
            // quote or closing parenthesis. The min keeps substr from throwing on a shorter line,
            // which then gives an empty name.
            std::string_view name = std::string_view(line).substr(std::min<size_t>(8, line.size()));
            name = name.substr(0, name.find_first_of("\")"));
            size_t bodyPos = pos;
            // Neither outcome uses up a table number for the header line itself.
            if (DefineMacro(name, text, bodyPos)) pos = bodyPos;
            continue;
        }
        // A call that moved nowhere and produced nothing would repeat forever.
        if (pos == before && line.empty()) break;
        m_lines.AppendString(std::to_string(n), line);
        // Pushed together with each table line, so entry n - 1 belongs to table line n.
        m_sourceLines.push_back(m_lineStart);
        if (line.starts_with("::")) {
            const std::string_view label = std::string_view(line).substr(2);
            // An overlong label keeps its line in the table, and with it the numbering, but cannot
            // be found by name.
            if (label.size() > kMaxSectionName) {
                char msg[300];
                std::snprintf(msg, sizeof msg, Sjis("ラベル名 %.64s... が長すぎます。").c_str(),
                              std::string(label).c_str());
                Report("デバッグ", msg);
            } else {
                m_sections.AppendInt(label, n);
            }
        }
        // The END line is stored before reading stops; whatever follows it, macros included, is
        // ignored.
        if (line == "::END") break;
        ++n;
    }
    (void)startLabel;
}

void ScriptEngine::FillLocalLabels(int fromLine) {
    m_locals.Clear();
    auto it = LineNode(m_root, fromLine);
    for (int n = fromLine; it != m_lines.end() && n < 65536; ++it, ++n) {
        const std::string& l = it->s;
        // Has to come before the single-colon test, which a section label would also pass.
        if (l.starts_with("::")) break;
        if (l.starts_with(":")) {
            if (l.size() - 1 > kMaxSectionName) {
                char msg[300];
                std::snprintf(msg, sizeof msg, Sjis("ラベル名 %.64s... が長すぎます。").c_str(),
                              l.c_str() + 1);
                Report("デバッグ", msg);
                continue;
            }
            m_locals.AppendInt(std::string_view(l).substr(1), n);
        }
    }
}

// Makes the text the current script and places execution at startLabel, or at START when that is
// empty. If the label is missing, the whole script is replaced by the fallback.
void ScriptEngine::LoadScriptText(std::string text, std::string_view fileName,
                                  std::string_view startLabel) {
    // The text ends at its loaded length or at a zero byte, whichever comes first.
    if (const size_t z = text.find('\0'); z != std::string::npos) text.resize(z);
    const std::string label(startLabel.empty() ? "START" : startLabel);
    BuildTables(text, label);
    const NamedValue* start = m_sections.Find(label);
    m_onFallback = !start;
    if (!start) {
        char msg[400];
        std::snprintf(
            msg, sizeof msg,
            Sjis("「 %s 」ラベルは存在しません。\n「 %s 」ファイルを無効化します。").c_str(),
            label.c_str(), std::string(fileName).c_str());
        Report("エラー", msg);
        BuildTables(kFallbackScript, "START");
        // BuildTables has refilled m_sections, so the label is looked up again in the new table.
        start = m_sections.Find("START");
    }
    const int labelLine = start ? start->i : 1;
    // The position rests on the label line; the next step runs the line after it.
    SetPosition(m_root, labelLine);
    // Starts one line further on, since the "::" of the label line itself would end the scan at
    // once.
    FillLocalLabels(labelLine + 1);
}

// Loads a script by name and returns 1 whatever happens. Each failure is reported and then
// replaced by the fallback text, so the engine has lines to run afterwards.
int ScriptEngine::LoadScript(std::string_view fileName, std::string_view startLabel) {
    const std::string name(fileName);
    ScriptFile file;
    // An overlong name is refused before the host is asked to read it.
    if (fileName.size() > kMaxFileName)
        file.status = ScriptFileStatus::UnsafeName;
    else
        file = m_host.ReadScript(fileName);
    if (file.status == ScriptFileStatus::Loaded && file.text.size() > kMaxScriptBytes)
        file.status = ScriptFileStatus::TooLarge;
    switch (file.status) {
        case ScriptFileStatus::Loaded:
            break;
        case ScriptFileStatus::Missing:
            Report("エラー", Fmt("「 %s 」スクリプトファイルは存在しません。", name.c_str()));
            break;
        case ScriptFileStatus::TooLarge:
            Report("エラー", Fmt("「 %s 」スクリプトファイルが大きすぎます。", name.c_str()));
            break;
        case ScriptFileStatus::Corrupt:
            Report("エラー", Fmt("「 %s 」スクリプトファイルが壊れています。", name.c_str()));
            break;
        case ScriptFileStatus::UnsafeName:
            Report("エラー", Fmt("「 %s 」スクリプトファイル名が不正です。", name.c_str()));
            break;
    }
    const bool missing = file.status != ScriptFileStatus::Loaded;
    if (missing) file.text = kFallbackScript;
    LoadScriptText(std::move(file.text), fileName, startLabel);
    // Must follow LoadScriptText, which sets the flag from the label search alone and would clear
    // it when START is found in the fallback text.
    m_onFallback = m_onFallback || missing;
    // Finding, reading and building a file costs far more than a statement: a jump that loads
    // one each time round a loop must end its frame as soon as the statements of a cheap loop do.
    m_frame.frameStatements += kLoadStatements + static_cast<int>(m_lines.size());
    return 1;
}

}  // namespace qor
