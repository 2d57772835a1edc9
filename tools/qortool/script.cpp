// qortool script: build UTF-8 scripts into the game's CP932 form, lint scripts, dump how the engine
// reads one.
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/platform.h"
#include "platform/text_codec.h"
#include "qortool/commands.h"
#include "qortool/huff_unpack.h"
#include "qortool/offline_script_host.h"
#include "script/command_table.h"
#include "script/script_engine.h"
#include "script/sjis.h"

namespace qortool {

namespace {

using qor::platform::SjisToUtf8;

// A script engine of its own on the headless platform, whose message boxes become diagnostics
// "FILE:LINE: CAPTION: TEXT" (UTF-8) while `quiet` is off.
struct Checker : OfflineScriptHost {
    std::unique_ptr<qor::platform::Platform> platform;
    qor::FrameControl frame;
    std::unique_ptr<qor::ScriptEngine> engine;
    std::string file;
    int line = 0;  // the physical line diagnostics are reported at; 0 while loading
    int problems = 0;
    bool quiet = false;
    bool valueBlind = false;  // see EvaluateValueBlind
    std::vector<std::string> out;

    explicit Checker(std::string name) : file(std::move(name)) {
        qor::platform::RunOptions o;
        o.headless = true;
        platform = qor::platform::CreateHeadlessPlatform(o);
        engine = std::make_unique<qor::ScriptEngine>(*platform, frame, *this, *this);
        engine->RegisterPredefined();
    }

    void MessageBox(std::string_view caption, std::string_view text) override {
        if (quiet || (valueBlind && caption == qor::Sjis("ゼロ除算エラー"))) return;
        ++problems;
        std::string t = SjisToUtf8(text);
        for (size_t p; (p = t.find('\n')) != std::string::npos;) t.replace(p, 1, "\\n");
        std::fprintf(stderr, "%s:%d: %s: %s\n", file.c_str(), line ? line : engine->LoadLine(),
                     SjisToUtf8(caption).c_str(), t.c_str());
    }

    int SourceLine(int n) const {
        const auto& s = engine->SourceLines();
        return n >= 1 && n <= static_cast<int>(s.size()) ? s[n - 1] : 0;
    }

    // The loader's diagnostics, then each statement's as the parser sees it.
    void Check(std::string text, bool statements = true, std::string_view label = "START") {
        line = 0;
        // A script without the entry label is a file of sections reached by "go": load it from
        // its first section instead.
        std::string start(label);
        {
            OfflineScriptHost silent;
            qor::ScriptEngine probe(*platform, frame, silent, silent);
            probe.LoadScriptText(text, "T", "START");
            if (!probe.Sections().Find("START")) {
                for (const auto& l : probe.Lines())
                    if (l.s.starts_with("::")) {
                        start = l.s.substr(2);
                        break;
                    }
            }
        }
        engine->LoadScriptText(std::move(text), "T", start);
        if (statements) CheckStatements();
    }

    void CheckStatements() {
        // Labels per section, for the local jumps.
        std::map<std::string, std::set<std::string>> locals;
        std::string section;
        for (const auto& l : engine->Lines()) {
            if (l.s.starts_with("::"))
                section = l.s.substr(2);
            else if (l.s.starts_with(":"))
                locals[section].insert(l.s.substr(1));
        }
        section.clear();
        int n = 0;
        for (const auto& l : engine->Lines()) {
            line = SourceLine(++n);
            const std::string& s = l.s;
            if (s.starts_with("::")) section = s.substr(2);
            if (s.empty()) continue;
            const unsigned char c = static_cast<unsigned char>(s[0]);
            if (s[0] == '^')
                CheckControl(s, locals[section]);
            else if (s[0] == '%' || s[0] == '$')
                CheckAssignment(s);
            else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                     c == '_')
                CheckCommand(s);
        }
        line = 0;
    }

    void CheckControl(const std::string& s, const std::set<std::string>& locals) {
        const char* p = s.c_str() + 1;
        const std::string word = engine->ReadIdentifier(p);
        const int k = qor::FindKeyword(word);
        if (k < 0) {
            Report("^%s は制御文ではありません。", word);
            return;
        }
        CheckCondition(s, k, p);
        if ((k == qor::kw::jp || k == qor::kw::jsb) && *p == '(' && p[1] != '$') {
            ++p;
            const std::string label = engine->ReadIdentifier(p);
            if (!locals.count(label)) Report("ジャンプ先のラベル %s は存在しません。", label);
        }
        if ((k == qor::kw::go || k == qor::kw::gsb) && p[0] == '(' && p[1] == '.') {
            p += 2;
            const std::string label = engine->ReadIdentifier(p);
            if (!engine->Sections().Find(label))
                Report("ジャンプ先のラベル %s は存在しません。", label);
        }
    }

    void CheckCommand(const std::string& s) {
        const char* p = s.c_str();
        std::string name;
        const int id = engine->ParseCommand(p, name);
        if (id < 0) {
            if (!engine->Macros().Find(name))
                Report("コマンドまたはマクロ %s は定義されていません。", name);
            return;
        }
        if (id == qor::cmd::var || id == qor::cmd::def || id == qor::cmd::que ||
            id == qor::cmd::stack || id == qor::cmd::pool) {
            engine->ExecuteStatement(s);  // declarations, so that later arguments know them
        } else if (id >= qor::kFirstArgumentCommand) {
            engine->ParseArguments(p);
        }
    }

    // ---- Expressions: what the engine reports when it evaluates a line, not only parses it ----

    // The right-hand side of a "%" or "$" assignment.
    void CheckAssignment(const std::string& s) {
        EvaluateValueBlind(s, [&] { engine->ExecuteStatement(s); });
    }

    // The condition of ^if, ^elif and ^wh (read from the line's first "(", as the interpreter
    // does) and the variable of ^sw (read after the keyword, at `p`).
    void CheckCondition(const std::string& s, int keyword, const char* p) {
        if (keyword == qor::kw::sw) {
            EvaluateValueBlind(s, [&] { engine->SwitchSubject(p); });
        } else if (keyword == qor::kw::if_ || keyword == qor::kw::elif || keyword == qor::kw::wh) {
            const size_t open = s.find('(');
            const char* cond = s.c_str() + (open == std::string::npos ? s.size() : open + 1);
            EvaluateValueBlind(s, [&] { engine->EvalCondition(cond); });
        }
    }

    // Runs `evaluate` for its diagnostics alone: only what the line itself decides is reported,
    // never what the values or declarations of a real run would. So a division by zero is not
    // reported, the variables the line reads are taken as declared (see DeclareAsRead), and what
    // the evaluation changes ("reg" and an assignment's target) is put back afterwards, so that
    // no value lint happens to compute decides what a later line reports.
    template <class Evaluate>
    void EvaluateValueBlind(const std::string& s, Evaluate evaluate) {
        std::vector<std::pair<qor::NamedValue*, qor::NamedValue>> saved;
        auto keep = [&](qor::NamedValue* v) {
            if (!v) return;
            saved.emplace_back(v, qor::NamedValue());
            saved.back().second.CopyValueFrom(*v);
        };
        keep(engine->Variables().Find("reg"));
        if (s[0] == qor::kTagInt || s[0] == qor::kTagString) {
            const char* p = s.c_str() + 1;
            keep(engine->Variables().Find(QuietIdentifier(p)));
        }
        const int declared = DeclareAsRead(s);
        valueBlind = true;
        evaluate();
        valueBlind = false;
        for (auto& [variable, value] : saved) variable->CopyValueFrom(value);
        for (int k = 0; k < declared; ++k) engine->Variables().RemoveLast();
    }

    // Declares, with the type the line reads it as, each variable of the line that lint has not
    // seen declared: another file, or a command ("cv" and "bgm" by the sound commands), may
    // declare it before the line runs. "reg", which takes the type of whatever it was given last,
    // is given the type of its first use. Returns the count declared, which are the last ones.
    int DeclareAsRead(const std::string& s) {
        int declared = 0;
        bool regTyped = false;
        for (const char* p = s.c_str(); *p;) {
            const char tag = *p++;
            if (tag != qor::kTagInt && tag != qor::kTagString && tag != qor::kTagFloat) continue;
            const std::string name = QuietIdentifier(p);
            if (name.empty()) continue;
            qor::NamedValue* v = engine->Variables().Find(name);
            if (v && (name != "reg" || regTyped)) continue;
            if (v) {
                regTyped = true;
            } else {
                v = &engine->Variables().Append(name);
                ++declared;
            }
            if (tag == qor::kTagInt)
                v->SetInt(0);
            else if (tag == qor::kTagString)
                v->SetString("");
            else
                v->SetFloat(0);
        }
        return declared;
    }

    // The name at p, whose faults the evaluation itself reports.
    std::string QuietIdentifier(const char*& p) {
        quiet = true;
        std::string name = engine->ReadIdentifier(p);
        quiet = false;
        return name;
    }

    void Report(const char* utf8Format, const std::string& sjisName) {
        std::string f = utf8Format;
        const size_t at = f.find("%s");
        f.replace(at, 2, SjisToUtf8(sjisName));
        MessageBox(qor::Sjis("スクリプトエラー"), qor::Sjis(f));
    }
};

// ---- Lint: loops that never wait ----
// A loop that nothing in it can end and that has no statement which waits runs for ever without
// showing a picture or answering the player. Only loops whose end is plainly out of reach are
// reported: any statement that waits or may wait (text, choices, the waiting commands, a macro,
// a call or jump), or leaves (^ret, ^brk, ^cont, another ^jp), keeps a loop from being reported.

// The keyword of a control line, or -1 for other lines.
int KeywordOf(qor::ScriptEngine& engine, const std::string& s) {
    if (!s.starts_with("^")) return -1;
    const char* p = s.c_str() + 1;
    return qor::FindKeyword(engine.ReadIdentifier(p));
}

bool MayWaitOrLeave(qor::ScriptEngine& engine, const std::string& s) {
    if (s.empty()) return false;
    const unsigned char c = static_cast<unsigned char>(s[0]);
    if (qor::IsLead(c) || c == '[' || c == '\\' || c == '@' || c == '/') return true;
    if (c == '^') {
        const int k = KeywordOf(engine, s);
        return k == qor::kw::jp || k == qor::kw::go || k == qor::kw::jsb || k == qor::kw::gsb ||
               k == qor::kw::ret || k == qor::kw::brk || k == qor::kw::cont;
    }
    const char* p = s.c_str();
    std::string name;
    switch (engine.ParseCommand(p, name)) {
        case qor::cmd::debug:  // its box waits for an answer
        case qor::cmd::wait:
        case qor::cmd::pause:
        case qor::cmd::ef:
        case qor::cmd::efex:
        case qor::cmd::ud:
        case qor::cmd::udwait:
        case qor::cmd::bout:
        case qor::cmd::bin:
        case qor::cmd::wout:
        case qor::cmd::win:
        case qor::cmd::wndon:
        case qor::cmd::wndoff:
        case qor::cmd::btnenable:
        case qor::cmd::bgmoff:  // with a fade
        case qor::cmd::envoff:
        case qor::cmd::seon:  // in the waiting effect mode
        case qor::cmd::raster:
        case qor::cmd::backtitle:
        case qor::cmd::exit:
        case qor::cmd::movie:
        case qor::cmd::avi:
        case qor::cmd::call:
        case qor::cmd::menu:
        case qor::cmd::save:
        case qor::cmd::load:
            return true;
        case -1:  // a macro, or a name defined elsewhere
            return !name.empty();
        default:
            return false;
    }
}

// Lines [from, to) nest their blocks wholly inside: every block opened there closes there, and no
// branch or end of an outer block lies between, so running from `from` reaches `to`.
bool BlocksNestInside(qor::ScriptEngine& engine, const std::vector<const std::string*>& lines,
                      size_t from, size_t to) {
    int depth = 0;
    for (size_t i = from; i < to; ++i) {
        const int k = KeywordOf(engine, *lines[i]);
        if (k == qor::kw::if_ || k == qor::kw::sw || k == qor::kw::wh) {
            ++depth;
        } else if (k == qor::kw::endi || k == qor::kw::ends || k == qor::kw::endw) {
            if (--depth < 0) return false;
        } else if ((k == qor::kw::elif || k == qor::kw::else_ || k == qor::kw::case_ ||
                    k == qor::kw::df) &&
                   depth == 0) {
            return false;
        }
    }
    return depth == 0;
}

// The variables a condition reads ("%a", "$s"), outside its string literals.
std::set<std::string> VariablesIn(qor::ScriptEngine& engine, const char* p) {
    std::set<std::string> names;
    for (bool quoted = false; *p;) {
        const char c = *p++;
        if (c == '"') quoted = !quoted;
        if (!quoted && (c == '%' || c == '$' || c == '!'))
            names.insert(c + engine.ReadIdentifier(p));
    }
    return names;
}

// Whether the condition of the ^wh loop [at, end), once it holds, holds for ever: it reads no
// variable and is true, or it reads only variables that no statement of the body assigns, and
// the body runs no command (a command may set any variable).
bool ConditionHolds(Checker& checker, const std::vector<const std::string*>& lines, size_t at,
                    size_t end) {
    qor::ScriptEngine& engine = *checker.engine;
    const std::string& wh = *lines[at];
    const size_t open = wh.find('(');
    if (open == std::string::npos) return false;
    const std::string condition = wh.substr(open + 1);
    const std::set<std::string> read = VariablesIn(engine, condition.c_str());
    for (size_t i = at + 1; i < end && !read.empty(); ++i) {
        const std::string& s = *lines[i];
        if (s.empty()) continue;
        const unsigned char c = static_cast<unsigned char>(s[0]);
        if (c == '%' || c == '$' || c == '!') {
            const char* p = s.c_str() + 1;
            if (read.count(s[0] + engine.ReadIdentifier(p))) return false;
        } else if (c != '^' && c != ':' && c != '>') {
            return false;  // a command may set any variable
        }
    }
    if (!read.empty()) return true;
    checker.quiet = true;
    const char* p = condition.c_str();
    const bool holds = engine.EvalCondition(p) != 0;
    checker.quiet = false;
    return holds;
}

void WarnAboutLoopsThatNeverWait(Checker& checker) {
    qor::ScriptEngine& engine = *checker.engine;
    std::vector<const std::string*> lines;
    for (const auto& l : engine.Lines()) lines.push_back(&l.s);
    auto keyword = [&](size_t i) { return KeywordOf(engine, *lines[i]); };
    auto nothingWaits = [&](size_t from, size_t to) {
        for (size_t i = from; i < to; ++i)
            if (MayWaitOrLeave(engine, *lines[i])) return false;
        return true;
    };
    auto warn = [&](size_t i, const std::string& utf8Text) {
        checker.line = checker.SourceLine(static_cast<int>(i) + 1);
        checker.MessageBox(qor::Sjis("スクリプト警告"), qor::Sjis(utf8Text));
        checker.line = 0;
    };
    for (size_t i = 0; i < lines.size(); ++i) {
        const int k = keyword(i);
        if (k == qor::kw::wh) {
            size_t end = i + 1;
            for (int depth = 0; end < lines.size() && !lines[end]->starts_with("::"); ++end) {
                const int e = keyword(end);
                if (e == qor::kw::wh) ++depth;
                if (e == qor::kw::endw && depth-- == 0) break;
            }
            if (end == lines.size() || keyword(end) != qor::kw::endw) continue;
            if (nothingWaits(i + 1, end) && BlocksNestInside(engine, lines, i + 1, end) &&
                ConditionHolds(checker, lines, i, end))
                warn(i, "^wh のループは条件が変わらず、中に待つ文もないため、終わりません。");
        } else if (k == qor::kw::jp) {
            const char* p = lines[i]->c_str() + 3;  // after "^jp"
            if (*p != '(' || p[1] == '$') continue;
            ++p;
            const std::string label = engine.ReadIdentifier(p);
            size_t at = i;
            while (at > 0 && !lines[at - 1]->starts_with("::") && *lines[at - 1] != ":" + label)
                --at;
            if (at == 0 || *lines[at - 1] != ":" + label) continue;
            if (nothingWaits(at, i) && BlocksNestInside(engine, lines, at, i))
                warn(i, "ラベル " + SjisToUtf8(label) +
                            " へ戻る ^jp のループは中に待つ文も抜ける文もないため、終わりません。");
        }
    }
}

// ---- End of the lint of loops that never wait ----

std::optional<std::string> ReadText(const std::string& path) {
    auto bytes = qor::platform::ReadWholeFile(path, qor::kMaxScriptBytes * 4);
    if (!bytes) {
        std::fprintf(stderr, "qortool script: cannot read %s\n", path.c_str());
        return std::nullopt;
    }
    return std::string(bytes->begin(), bytes->end());
}

// A game script as lint and dump take it: text as it is, and the packed form that "SCR/NAME.scr"
// and the archive's entries hold unpacked. The packed form starts with its size, four bytes from
// the lowest, and any size the engine can load makes the fourth a zero, which no text holds: the
// bytes alone tell the two apart.
std::optional<std::string> ReadGameScript(const std::string& path) {
    auto text = ReadText(path);
    if (!text) return text;
    const UnpackResult plain =
        HuffUnpack(std::span(reinterpret_cast<const uint8_t*>(text->data()), text->size()),
                   qor::kMaxScriptBytes);
    if (plain.status == UnpackStatus::NotPacked) return text;
    if (plain.status == UnpackStatus::Damaged) {
        std::fprintf(stderr, "qortool script: %s is a packed script, but damaged\n", path.c_str());
        return std::nullopt;
    }
    return std::string(plain.data.begin(), plain.data.end());
}

// UTF-8 with any line ends into CP932 with CR LF; the first character CP932 cannot hold fails it.
std::optional<std::string> ToGameText(const std::string& utf8, const std::string& path) {
    std::string out;
    int lineNo = 1;
    size_t start = 0;
    while (start < utf8.size()) {
        size_t end = utf8.find('\n', start);
        const bool last = end == std::string::npos;
        if (last) end = utf8.size();
        std::string line = utf8.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        auto sjis = qor::platform::Utf8ToSjis(line);
        if (!sjis) {
            std::fprintf(stderr, "%s:%d: a character here has no CP932 form\n", path.c_str(),
                         lineNo);
            return std::nullopt;
        }
        out += *sjis;
        if (!last) out += "\r\n";
        start = end + 1;
        ++lineNo;
    }
    return out;
}

int Build(const std::string& in, const std::string& outPath) {
    auto utf8 = ReadText(in);
    if (!utf8) return 1;
    auto game = ToGameText(*utf8, in);
    if (!game) return 1;
    if (game->size() > qor::kMaxScriptBytes) {
        std::fprintf(stderr, "%s: larger than the engine's %zu bytes\n", in.c_str(),
                     qor::kMaxScriptBytes);
        return 1;
    }
    Checker checker(in);
    checker.Check(*game);
    if (!qor::platform::WriteFileAtomic(
            outPath, std::span(reinterpret_cast<const uint8_t*>(game->data()), game->size()))) {
        std::fprintf(stderr, "qortool script: cannot write %s\n", outPath.c_str());
        return 1;
    }
    return checker.problems ? 1 : 0;
}

int Lint(const std::vector<std::string>& files) {
    int status = 0;
    for (const std::string& f : files) {
        auto text = ReadGameScript(f);
        if (!text) {
            status = 1;
            continue;
        }
        Checker checker(f);
        checker.Check(*text);
        WarnAboutLoopsThatNeverWait(checker);
        if (checker.problems) status = 1;
    }
    return status;
}

std::string ArgText(const qor::ArgumentSlots& a, int k) {
    char buf[64];
    switch (a.Type(k)) {
        case qor::kArgInt:
            std::snprintf(buf, sizeof buf, "%%%d", a.Int(k));
            return buf;
        case qor::kArgFloat:
            std::snprintf(buf, sizeof buf, "!%g", static_cast<double>(a.Float(k)));
            return buf;
        case qor::kArgString:
            return "$\"" + SjisToUtf8(a.Str(k)) + "\"";
        default:
            return "-";
    }
}

int Dump(const std::string& path, bool reload) {
    auto text = ReadGameScript(path);
    if (!text) return 1;
    Checker checker(path);
    checker.Check(*text);
    if (reload) checker.Check(*text, false);  // as a return from a call into the file reloads it
    qor::ScriptEngine& e = *checker.engine;
    std::printf("# lines\n");
    int n = 0;
    for (const auto& l : e.Lines()) {
        std::printf("%s\t%s\n", l.name.c_str(), SjisToUtf8(l.s).c_str());
        const std::string& s = l.s;
        ++n;
        if (s.empty()) continue;
        const unsigned char c = static_cast<unsigned char>(s[0]);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
            c == '_') {
            const char* p = s.c_str();
            std::string name;
            const int id = e.ParseCommand(p, name);
            if (id < 0) {
                std::printf("\t-> %s %s\n", e.Macros().Find(name) ? "macro" : "unknown",
                            SjisToUtf8(name).c_str());
            } else if (id < qor::kFirstArgumentCommand) {
                std::printf("\t-> %d %s text \"%s\"\n", id, name.c_str(), SjisToUtf8(p).c_str());
            } else {
                checker.quiet = true;
                e.ParseArguments(p);
                checker.quiet = false;
                std::printf("\t-> %d %s(", id, name.c_str());
                for (int k = 0; k < qor::kArgCount && e.Args().Type(k); ++k)
                    std::printf("%s%s", k ? ", " : "", ArgText(e.Args(), k).c_str());
                std::printf(")\n");
            }
        }
    }
    std::printf("# sections\n");
    for (const auto& l : e.Sections()) std::printf("%s\t%d\n", SjisToUtf8(l.name).c_str(), l.i);
    std::printf("# local labels\n");
    for (const auto& l : e.LocalLabels()) std::printf("%s\t%d\n", SjisToUtf8(l.name).c_str(), l.i);
    std::printf("# macros\n");
    for (const auto& m : e.Macros()) {
        std::printf("%s\n", SjisToUtf8(m.name).c_str());
        if (m.list)
            for (const auto& b : *m.list)
                std::printf("\t%s\t%s\n", b.name.c_str(), SjisToUtf8(b.s).c_str());
    }
    return 0;
}

void Usage() {
    std::fprintf(stderr,
                 "usage: qortool script build IN.utf8.txt OUT.TXT\n"
                 "       qortool script lint FILE...\n"
                 "       qortool script dump [--reload] FILE\n");
}

}  // namespace

int RunScript(const std::vector<std::string>& args) {
    if (args.size() == 3 && args[0] == "build") return Build(args[1], args[2]);
    if (args.size() >= 2 && args[0] == "lint") return Lint({args.begin() + 1, args.end()});
    if (args.size() == 2 && args[0] == "dump") return Dump(args[1], false);
    if (args.size() == 3 && args[0] == "dump" && args[1] == "--reload") return Dump(args[2], true);
    Usage();
    return 2;
}

}  // namespace qortool
