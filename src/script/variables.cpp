// Variables: the assignments, declarations, containers, "global" and "debug".
#include <cmath>
#include <cstdlib>

#include "script/command_table.h"
#include "script/int_ops.h"
#include "script/script_engine.h"
#include "script/sjis.h"

namespace qor {

// Runs the script statements that create or change named values, reading each one through a cursor
// that the parsing helpers move forward. RunVariableCommand picks the handler for a command, while
// the two assignment methods share AssignTarget to find what they write. Declarations go into
// m_vars; "global" works on a second list, m_globals, which the host saves after a change. What a
// command hands back to the script, such as a popped element or a global's earlier value, lands in
// the variable reg. A reported mistake is not returned to the caller: the statement is dropped or
// goes on without the faulty part.
NamedValue* ScriptEngine::FindVar(std::string_view name) {
    return m_vars.Find(name);
}

// Walks the chain of contexts below m_root, starting with its direct child, so a name held nearer
// the root wins over the same name deeper down; m_vars is the fallback. The assignments look names
// up this way, while declarations, containers and "debug" search m_vars alone.
NamedValue* ScriptEngine::FindAssignTarget(std::string_view name) {
    for (ExecContext* c = m_root.child.get(); c; c = c->child.get())
        if (NamedValue* v = c->vars.Find(name)) return v;
    return m_vars.Find(name);
}

namespace {

// Compares the address as well as the name, so a variable called reg in a child context, or
// further down the list, keeps its fixed type. The empty test comes first because begin() of an
// empty list must not be dereferenced.
bool IsReg(const NamedValueList& vars, const NamedValue* v) {
    return !vars.empty() && v == &*vars.begin() && v->name == "reg";
}

}  // namespace

// Expects p on the tag character and leaves it behind the name, where the caller reads the
// operator. Returns null after reporting an undeclared name or a wrong type, so an assignment
// never declares anything: %n=1 needs an earlier declaration of n.
NamedValue* ScriptEngine::AssignTarget(const char*& p, char tag) {
    ++p;
    const std::string name = ReadIdentifier(p);
    NamedValue* target = FindAssignTarget(name);
    if (!target) {
        Report("デバッグ", Fmt("変数 %c%s は宣言されていません。", tag, name.c_str()));
        return nullptr;
    }
    // "reg" takes the type of what it is given.
    if (target->tag != tag && !IsReg(m_vars, target)) {
        Report("デバッグ", Fmt(tag == kTagString ? "変数 %c%s に文字列は代入できません。"
                                                 : "変数 %c%s に整数は代入できません。",
                               tag, name.c_str()));
        return nullptr;
    }
    return target;
}

// Joins the terms between + signs in a temporary string and stores it at the end, so $a="x"+$a
// with "y" in a gives "xy". A term that cannot be resolved is reported and adds nothing, but the
// assignment still takes place with the rest.
void ScriptEngine::StringAssignment(const char* p) {
    NamedValue* target = AssignTarget(p, kTagString);
    if (!target) return;
    const int id = FindOperator(ReadOperator(p));
    // Other operators end the statement without a message, before a term is read.
    if (id != op::assign && id != op::addAssign) return;
    std::string value;
    for (;;) {
        if (*p == '$') {
            ++p;
            const std::string src = ReadIdentifier(p);
            const NamedValue* v = FindAssignTarget(src);
            if (!v || v->tag != kTagString)
                Report("デバッグ",
                       Fmt(v ? "変数 $%s の型が不正です。" : "変数 $%s は宣言されていません。",
                           src.c_str()));
            else
                value += v->s;
        } else if (*p == '"') {
            ++p;
            value += ReadString(p);
        } else {
            const std::string k = ReadIdentifier(p);
            const NamedValue* c = m_constants.Find(k);
            if (c && c->tag == kTagString)
                value += c->s;
            else
                Report("デバッグ", Fmt("名前付き定数 %s は定義されていません。", k.c_str()));
            // No name could be read, so the list of terms ends here; what was joined so far is
            // still stored.
            if (k.empty()) break;
        }
        if (*p != '+') break;
        ++p;
    }
    // The type test matters for reg, which may hold another type: += then replaces the value, as
    // there is no string to append to.
    if (id == op::assign || target->tag != kTagString)
        target->SetString(value);
    else
        target->s += value;
}

// Settles the target and the operator before evaluating the right side, so a rejected statement
// evaluates nothing and leaves the target as it was.
void ScriptEngine::IntAssignment(const char* p) {
    NamedValue* target = AssignTarget(p, kTagInt);
    if (!target) return;
    const std::string opText = ReadOperator(p);
    const int id = FindOperator(opText);
    // Relies on the comparison operators having consecutive ids from op::eq to op::gt; an id added
    // between them would be reported here as well.
    if (id >= op::eq && id <= op::gt) {
        Report("QOR", Fmt("不正なオペレータ【%s】が指定されています。", opText.c_str()));
        return;
    }
    switch (id) {
        case op::assign:
        case op::addAssign:
        case op::subAssign:
        case op::mulAssign:
        case op::divAssign:
        case op::modAssign:
        case op::powAssign:
        case op::andAssign:
        case op::orAssign:
        case op::xorAssign:
        case op::notAssign:
            break;
        default:
            return;
    }
    const int32_t x = EvalIntExpr(p);
    // reg may hold another type at this point and then counts as 0, so %reg+=5 gives 5. The reset
    // follows the evaluation, so an expression that reads reg still meets its former value.
    if (target->tag != kTagInt) target->SetInt(0);
    const int32_t old = target->i;
    // Sums, differences and products of two 32-bit values fit in 64 bits, so there is no signed
    // overflow; the low 32 bits are kept. 2147483647 plus 1 becomes -2147483648.
    const auto wrap = [](int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); };
    int32_t v = old;
    switch (id) {
        case op::assign:
            v = x;
            break;
        case op::addAssign:
            v = wrap(static_cast<int64_t>(old) + x);
            break;
        case op::subAssign:
            v = wrap(static_cast<int64_t>(old) - x);
            break;
        case op::mulAssign:
            v = wrap(static_cast<int64_t>(old) * x);
            break;
        case op::divAssign:
            // The last argument selects the quotient here and the remainder in the next case.
            v = IntDivide(*this, old, x, false);
            break;
        case op::modAssign:
            v = IntDivide(*this, old, x, true);
            break;
        case op::powAssign:
            v = IntPower(old, x);
            break;
        case op::andAssign:
            v = old & x;
            break;
        case op::orAssign:
            v = old | x;
            break;
        case op::xorAssign:
            v = old ^ x;
            break;
        // The old value plays no part: the right side is complemented, so 0 gives -1.
        case op::notAssign:
            v = ~x;
            break;
    }
    target->SetInt(v);
}

// Takes a list such as (%a,$b), in which the tag before a name sets its type. A bad item is
// reported and skipped up to the next comma or bracket, so the items after it are still declared.
void ScriptEngine::VarCommand(const char* p) {
    if (*p == '(') ++p;
    while (*p != 0 && *p != ')') {
        if (*p == ',') {
            ++p;
            continue;
        }
        const char type = *p;
        if (type != kTagInt && type != kTagString && type != kTagFloat) {
            // Marks the start of the faulty item for the message. The skip moves at least one
            // character, since the cursor is on neither a comma nor a bracket, so the outer loop
            // cannot stall.
            const char* start = p;
            while (*p != 0 && *p != ',' && *p != ')') ++p;
            Report("デバッグ", Fmt("変数%sの宣言に不正な識別子が使用されています。",
                                   std::string(start, p).c_str()));
            continue;
        }
        ++p;
        const std::string name = ReadIdentifier(p);
        if (name.empty() || name.size() > kMaxValueName) {
            Report("デバッグ", Fmt("変数名 %s が不正です。", name.c_str()));
            while (*p != 0 && *p != ',' && *p != ')') ++p;
            continue;
        }
        // A second declaration is appended behind the first, which lookups keep finding.
        if (m_vars.Find(name))
            Report("デバッグ", Fmt("変数 %s が再宣言されました。", name.c_str()));
        NamedValue& v = m_vars.Append(name);
        if (type == kTagInt)
            v.SetInt(0);
        else if (type == kTagFloat)
            v.SetFloat(0);
        else
            v.SetString("");
        while (*p != 0 && *p != ',' && *p != ')') ++p;
    }
}

// The constant is stored in m_vars beside the variables, so a name that is already taken is
// refused, where "var" would append a second entry. It has no tag: an opening quote makes a
// string, anything else is read as an integer.
void ScriptEngine::DefCommand(const char* p) {
    const std::string name = ReadIdentifier(p);
    if (name.empty() || name.size() > kMaxValueName) {
        Report("デバッグ", Fmt("変数名 %s が不正です。", name.c_str()));
        return;
    }
    if (m_vars.Find(name)) {
        Report("デバッグ",
               Fmt("定数 %s が再宣言されているか、同じ名前の変数が存在します。", name.c_str()));
        return;
    }
    if (*p == '"') {
        ++p;
        m_vars.AppendString(name, ReadString(p));
    } else {
        m_vars.AppendInt(name, NumberValue(ReadNumber(p)));
    }
}

// Creates, exchanges or reads a global. If n is new, (%n,5) stores 5 and sets reg to -1; (%n,7)
// then stores 7 and sets reg to 5; (%n,-1) sets reg to 7 and stores nothing. A missing value
// counts as 0 or an empty string, so (%n) resets an existing global.
void ScriptEngine::GlobalCommand(std::string_view argText) {
    // The copy supplies the terminating zero that the cursor parsing depends on and a string_view
    // does not promise.
    const std::string text(argText);
    const char* p = text.c_str();
    if (*p == '(') ++p;
    const char type = *p;
    if (type != kTagInt && type != kTagString && type != kTagFloat) {
        Report("デバッグ", Fmt("グローバル変数%sの宣言に型識別子がありません。", p));
        return;
    }
    ++p;
    const std::string name = ReadIdentifier(p);
    if (name.empty() || name.size() > kMaxValueName) {
        Report("デバッグ", Fmt("変数名 %s が不正です。", name.c_str()));
        return;
    }
    NamedValue value;
    if (type == kTagString)
        value.SetString("");
    else if (type == kTagFloat)
        value.SetFloat(0);
    else
        value.SetInt(0);
    bool readOnly = false;
    if (*p == ',') {
        ++p;
        // The integer -1 only reads the global, whatever its type.
        const char* q = p;
        // Looks ahead on a copy of the cursor, because a number other than -1 is read again from
        // its start further down. The test for a point keeps -1.5 from passing as -1.
        if ((*q == '-' || (*q >= '0' && *q <= '9')) && NumberValue(ReadNumber(q)) == -1 &&
            *q != '.') {
            readOnly = true;
        } else if (*p == '%' || *p == '$') {
            const char vt = *p++;
            const std::string src = ReadIdentifier(p);
            // The written tag must match the stored type, otherwise the default stays. An integer
            // is converted for a float global; other crossings between types give 0 or an empty
            // string.
            const NamedValue* v = m_vars.Find(src);
            if (!v || v->tag != vt)
                Report("デバッグ", Sjis("globalコマンドの引数変数が存在しません。"));
            else if (type == kTagString)
                value.SetString(v->tag == kTagString ? v->s : std::string());
            else if (type == kTagFloat)
                value.SetFloat(v->tag == kTagInt ? static_cast<float>(v->i) : 0.f);
            else
                value.SetInt(v->tag == kTagInt ? v->i : 0);
        } else if (*p == '"') {
            ++p;
            if (type == kTagString) value.SetString(ReadString(p));
        } else if (type == kTagFloat) {
            value.SetFloat(std::strtof(p, nullptr));
        } else if (type == kTagInt) {
            value.SetInt(NumberValue(ReadNumber(p)));
        }
    }
    NamedValue* g = m_globals.Find(name);
    // An integer that came out as -1, for instance from a variable, counts as a read too. A global
    // that does not exist answers -1 and is not created.
    if (readOnly || (type == kTagInt && value.i == -1)) {
        if (g)
            Reg().CopyValueFrom(*g);
        else
            SetRegInt(-1);
        return;
    }
    if (!g) {
        m_globals.Append(name).CopyValueFrom(value);
        SetRegInt(-1);
    } else {
        // The old value has to reach reg before the next line overwrites it.
        Reg().CopyValueFrom(*g);
        g->CopyValueFrom(value);
    }
    m_host.SaveGlobals();
}

// Slot 0 of the parsed arguments is the container's name, the later slots are elements. Queues and
// stacks are the same kind of list and both grow at the end; they differ in the end they are taken
// from. After adding 1, 2 and 3, "deque" gives 1 and "pop" gives 3.
void ScriptEngine::ContainerCommand(int id) {
    const char* p = m_commandBuffer.c_str();
    ParseArguments(p);
    const std::string name(m_args.Str(0));
    const bool queue = id == cmd::que || id == cmd::enque || id == cmd::deque;
    const char* missing =
        queue ? "キュー変数 %s が宣言されていません。" : "スタック変数 %s が宣言されていません。";
    auto addElement = [](NamedValueList& list, const char* kind, const ArgumentSlots& a, int k) {
        NamedValue& e = list.Append(kind);
        if (a.Type(k) == kArgInt)
            e.SetInt(a.Int(k));
        else if (a.Type(k) == kArgFloat)
            e.SetFloat(a.Float(k));
        else
            e.SetString(a.Str(k));
    };
    if (id == cmd::que || id == cmd::stack || id == cmd::pool) {
        const char* kind = id == cmd::que ? "que" : id == cmd::stack ? "stack" : "pool";
        if (name.empty() || name.size() > kMaxValueName) {
            Report("デバッグ", Fmt("変数名 %s が不正です。", name.c_str()));
            return;
        }
        if (m_vars.Find(name)) {
            Report("デバッグ", Fmt(id == cmd::que ? "キュー変数 %s が再宣言されました。"
                                   : id == cmd::stack ? "スタック変数 %s が再宣言されました。"
                                                      : "プール変数 %s が再宣言されました。",
                                   name.c_str()));
            return;
        }
        NamedValue& c = m_vars.Append(name, kTagList);
        c.list = std::make_unique<NamedValueList>();
        if (m_args.Type(1) != kArgNone) addElement(*c.list, kind, m_args, 1);
        return;
    }
    NamedValue* c = m_vars.Find(name);
    if (!c || c->tag != kTagList || !c->list) {
        Report("デバッグ", Fmt(missing, name.c_str()));
        return;
    }
    if (id == cmd::enque || id == cmd::push) {
        // Stops at the first empty slot, so one command can add several elements in the order
        // written.
        for (int k = 1; k < kArgCount && m_args.Type(k) != kArgNone; ++k)
            addElement(*c->list, id == cmd::enque ? "que" : "stack", m_args, k);
        return;
    }
    // Taking from an empty container leaves reg as it was.
    if (c->list->empty()) {
        Report("デバッグ", Fmt(queue ? "キュー変数 %s は空です。" : "スタック変数 %s は空です。",
                               name.c_str()));
        return;
    }
    NamedValue& e = id == cmd::deque ? *c->list->First() : *c->list->Last();
    // e refers to an element inside the list, so its value is copied before the removal destroys
    // it.
    Reg().CopyValueFrom(e);
    if (id == cmd::deque)
        c->list->RemoveFirst();
    else
        c->list->RemoveLast();
}

// Stays silent unless m_vars holds an integer dbg other than 0, so scripts can keep their debug
// statements.
void ScriptEngine::DebugCommand(const char* p) {
    const NamedValue* dbg = m_vars.Find("dbg");
    if (!dbg || dbg->tag != kTagInt || dbg->i == 0 || *p != '(') return;
    ++p;
    std::string msg;
    // The tag only announces a variable name; the stored type picks the message, so $n shows a
    // number when n is an integer.
    if (*p == '!' || *p == '$' || *p == '%') {
        ++p;
        const std::string name = ReadIdentifier(p);
        const NamedValue* v = m_vars.Find(name);
        if (!v)
            msg = Fmt("変数 %s は宣言されていません。", name.c_str());
        else if (v->tag == kTagFloat)
            msg = Fmt("整数変数 %s の値は %f です。", name.c_str(), static_cast<double>(v->f));
        else if (v->tag == kTagString)
            msg = Fmt("文字列変数 %s の値は %s です。", name.c_str(), v->s.c_str());
        else if (v->tag == kTagInt)
            msg = Fmt("整数変数 %s の値は %d です。", name.c_str(), v->i);
        else
            msg = Fmt("%s は表示できません。", name.c_str());
    } else if (*p == '"') {
        ++p;
        msg = ReadString(p);
    } else if ((*p >= '0' && *p <= '9') || *p == '-' || *p == '~') {
        msg = std::to_string(NumberValue(ReadNumber(p)));
    } else {
        return;
    }
    Report("debugコマンド実行", msg);
}

// p points at the argument text, which most handlers parse themselves; ContainerCommand does not
// receive it and reads m_commandBuffer instead.
void ScriptEngine::RunVariableCommand(int id, const char* p) {
    switch (id) {
        case cmd::debug:
            DebugCommand(p);
            break;
        case cmd::def:
            DefCommand(p);
            break;
        case cmd::var:
            VarCommand(p);
            break;
        case cmd::global:
            GlobalCommand(p);
            break;
        case cmd::array: {
            const char* q = p;
            ParseArguments(q);
            break;
        }
        case cmd::que:
        case cmd::stack:
        case cmd::pool:
        case cmd::enque:
        case cmd::deque:
        case cmd::push:
        case cmd::pop:
            ContainerCommand(id);
            break;
        default:
            break;  // nop, pick, insp, delp, swap and the unused ids
    }
}

}  // namespace qor
