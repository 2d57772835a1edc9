// Integer expressions and the one-comparison conditions of the control statements.
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/text_codec.h"
#include "script/command_table.h"
#include "script/int_ops.h"
#include "script/script_engine.h"

namespace qor {

namespace {

// Evaluates script text straight from a character cursor, without building a tree. EvalIntExpr
// goes down through Expr, Term and Factor, and Factor calls Expr again for a bracket;
// EvalCondition reads one operand, an operator and a second operand. The cursor is passed by
// reference through these calls, and on return it stands after the text that was used. Faults are
// reported through the engine and evaluation goes on with a substitute value, so callers get a
// number even from bad text.
void SkipBlanks(const char*& p) {
    while (*p == ' ' || *p == '\t') ++p;
}

// Keeps the low 32 bits, so 2147483647 + 1 becomes -2147483648. Going through unsigned types
// avoids signed overflow, and a sum or product of two 32-bit values fits the 64-bit argument.
int32_t Wrap(int64_t v) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v)));
}

// The power of a base and an integer exponent by repeated squaring; a result an int cannot hold
// (infinite, not a number, or out of range) gives INT_MIN.
int32_t Power(int32_t base, int32_t exponent) {
    double result = 1, b = base;
    // 64 bits wide so that negating an exponent of INT_MIN does not overflow.
    int64_t e = exponent;
    const bool negative = e < 0;
    if (negative) e = -e;
    while (e > 0) {
        // For 2 to the 10th, b runs through 2, 4, 16, 256 while e runs through 10, 5, 2, 1; the
        // odd steps multiply 4 and 256 into 1024. An exponent of 0 skips the loop and gives 1,
        // also for base 0.
        if (e & 1) result *= b;
        b *= b;
        e >>= 1;
    }
    // 2 to the -1 is 0.5 and truncates to 0; 0 to the -1 is infinite and is caught by the next
    // test.
    if (negative) result = 1 / result;
    // The test has to precede the cast, because converting an out-of-range double to int is
    // undefined.
    if (!std::isfinite(result) || result >= 2147483648.0 || result <= -2147483649.0) return INT_MIN;
    return static_cast<int32_t>(result);
}

}  // namespace

int32_t IntDivide(ScriptEngine& engine, int32_t a, int32_t b, bool remainder) {
    if (b == 0) {
        engine.Report("ゼロ除算エラー", Sjis("式の記述に誤りがあります。正しい値は返りません。"));
        return remainder ? 0 : 1;
    }
    // INT_MIN / -1 does not fit an int and is undefined in C++, for the remainder too, so -1 is
    // handled before the native operators.
    if (b == -1) return remainder ? 0 : Wrap(-static_cast<int64_t>(a));
    return remainder ? a % b : a / b;
}

// Gives code outside this file the same result that Term computes for the ` operator.
int32_t IntPower(int32_t base, int32_t exponent) {
    return Power(base, exponent);
}

namespace {

struct ExprReader {
    ScriptEngine& e;

    // Expects the cursor just after the type character. Both existence and type are checked, so %x
    // fails when x holds a float. Callers must handle null, and they read the value at once
    // without keeping the pointer.
    const NamedValue* Var(const char*& p, char tag) {
        const std::string name = e.ReadIdentifier(p);
        const NamedValue* v = e.Variables().Find(name);
        char msg[400];
        if (!v) {
            std::snprintf(msg, sizeof msg, Sjis("変数 %c%s は宣言されていません。").c_str(), tag,
                          name.c_str());
            e.Report("デバッグ", msg);
            return nullptr;
        }
        if (v->tag != tag) {
            std::snprintf(msg, sizeof msg, Sjis("変数 %c%s の型が不正です。").c_str(), tag,
                          name.c_str());
            e.Report("デバッグ", msg);
            return nullptr;
        }
        return v;
    }

    int32_t Factor(const char*& p) {
        SkipBlanks(p);
        int32_t v = 0;
        const char c = *p;
        if (c == '(') {
            ++p;
            v = Expr(p);
            SkipBlanks(p);
            if (*p != ')') e.Report("文法エラー", Sjis("閉じカッコが見つかりません。"));
            // The cursor must not step over the terminating zero, or the next read would leave the
            // text.
            if (*p != 0) ++p;
        } else if (c == '%') {
            // Here % marks an integer variable; after an operand Term takes it as remainder. In
            // "%a%%b" the first and third % are markers and the second is the operator.
            ++p;
            if (const NamedValue* var = Var(p, kTagInt)) v = var->i;
        } else if (c == '!') {
            ++p;
            if (const NamedValue* var = Var(p, kTagFloat)) {
                const float f = var->f;
                // In float, the lower limit rounds to -2147483648, so that exact value fails the
                // test, but INT_MIN is the same number.
                v = std::isfinite(f) && f < 2147483648.0f && f > -2147483649.0f
                        ? static_cast<int32_t>(f)
                        : INT_MIN;
            }
        } else if ((c >= '0' && c <= '9') || c == '-' || c == '~') {
            // A leading - or ~ is read as part of a number; there is no sign operator for
            // variables or brackets.
            v = ScriptEngine::NumberValue(e.ReadNumber(p));
        } else {
            e.Report("文法エラー", Sjis("式の記述に誤りがあります。"));
            if (*p != 0) ++p;
        }
        SkipBlanks(p);
        return v;
    }

    // Multiplication, division, remainder and power share one rank and run left to right: 2*3`2 is
    // 6`2, which is 36.
    int32_t Term(const char*& p) {
        int32_t v = Factor(p);
        for (;;) {
            const char c = *p;
            if (c != '*' && c != '/' && c != '%' && c != '`') return v;
            ++p;
            const int32_t r = Factor(p);
            if (c == '*')
                v = Wrap(static_cast<int64_t>(v) * r);
            else if (c == '/')
                v = IntDivide(e, v, r, false);
            else if (c == '%')
                v = IntDivide(e, v, r, true);
            else
                v = Power(v, r);
        }
    }

    // The bit operators rank with + and -, unlike in C: 6&3+1 is (6&3)+1, which is 3. The first
    // character that is not one of these operators ends the expression and is left for the caller.
    int32_t Expr(const char*& p) {
        int32_t v = Term(p);
        for (;;) {
            const char c = *p;
            if (c != '+' && c != '-' && c != '&' && c != '|' && c != '^') return v;
            ++p;
            const int32_t r = Term(p);
            switch (c) {
                case '+':
                    v = Wrap(static_cast<int64_t>(v) + r);
                    break;
                case '-':
                    v = Wrap(static_cast<int64_t>(v) - r);
                    break;
                case '&':
                    v &= r;
                    break;
                case '|':
                    v |= r;
                    break;
                default:
                    v ^= r;
                    break;
            }
        }
    }

    std::string StrOperand(const char*& p) {
        if (*p == '$') {
            ++p;
            const NamedValue* v = Var(p, kTagString);
            // An unknown variable compares as an empty string after its report.
            return v ? v->s : std::string();
        }
        if (*p != 0) ++p;  // the opening quote, whatever character it is
        return e.ReadString(p);
    }

    // A numeric operand; true when it is a float.
    bool NumOperand(const char*& p, int32_t& i, float& f) {
        // Writes either i or f, matching the returned flag, so the caller must initialise both.
        SkipBlanks(p);
        if (*p == '%') {
            ++p;
            const NamedValue* v = Var(p, kTagInt);
            i = v ? v->i : 0;
            return false;
        }
        if (*p == '!') {
            ++p;
            const NamedValue* v = Var(p, kTagFloat);
            f = v ? v->f : 0;
            return true;
        }
        const std::string number = e.ReadNumber(p);
        if (number.empty()) e.Report("文法エラー", Sjis("式の記述に誤りがあります。"));
        i = ScriptEngine::NumberValue(number);
        return false;
    }
};

}  // namespace

// The caller has to check what stands at p afterwards, since trailing text is not treated as a
// fault here.
int32_t ScriptEngine::EvalIntExpr(const char*& p) {
    return ExprReader{*this}.Expr(p);
}

int ScriptEngine::EvalCondition(const char*& p) {
    ExprReader r{*this};
    SkipBlanks(p);
    // The first operand alone decides between string and numeric comparison.
    if (*p == '$' || *p == '"') {
        const std::string a = r.StrOperand(p);
        SkipBlanks(p);
        const int id = FindOperator(ReadOperator(p));
        SkipBlanks(p);
        const std::string b = r.StrOperand(p);
        // Compares byte by byte, so "10" sorts before "9".
        const int cmp = std::strcmp(a.c_str(), b.c_str());
        switch (id) {
            case op::eq:
                return cmp == 0;
            case op::ne:
                return cmp != 0;
            case op::lt:
                return cmp < 0;
            case op::gt:
                return cmp > 0;
            // <= and >= also land here: strings support four of the six comparisons.
            default:
                Report("デバッグ", Sjis("文字列の関係演算に使えない演算子が使用されています。"));
                return 0;
        }
    }
    int32_t ia = 0, ib = 0;
    float fa = 0, fb = 0;
    const bool aFloat = r.NumOperand(p, ia, fa);
    SkipBlanks(p);
    const int id = FindOperator(ReadOperator(p));
    const bool bFloat = r.NumOperand(p, ib, fb);
    // Relies on the comparison ids being contiguous, 20 to 25; an unknown operator is -1 and fails
    // as well. Both operands have been read by now, so the cursor is past them even on failure.
    if (id < op::eq || id > op::gt) {
        Report("デバッグ", Sjis("数値の関係演算に使えない演算子が使用されています。"));
        return 0;
    }
    // One float operand turns the comparison into float, where large integers lose digits:
    // 16777217 equals 16777216.0.
    if (aFloat || bFloat) {
        const float x = aFloat ? fa : static_cast<float>(ia),
                    y = bFloat ? fb : static_cast<float>(ib);
        switch (id) {
            case op::eq:
                return x == y;
            case op::ne:
                return x != y;
            case op::le:
                return x <= y;
            case op::ge:
                return x >= y;
            case op::lt:
                return x < y;
            // The range check above leaves gt as the one id for this branch.
            default:
                return x > y;
        }
    }
    switch (id) {
        case op::eq:
            return ia == ib;
        case op::ne:
            return ia != ib;
        case op::le:
            return ia <= ib;
        case op::ge:
            return ia >= ib;
        case op::lt:
            return ia < ib;
        default:
            return ia > ib;
    }
}

}  // namespace qor
