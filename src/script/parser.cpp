// Statement parsing: the token readers, command names and argument lists.
#include <climits>
#include <cstdio>

#include "base/ascii.h"
#include "platform/text_codec.h"
#include "script/command_table.h"
#include "script/script_engine.h"
#include "script/sjis.h"

namespace qor {

namespace {

// Turns zero-terminated statement text into names, operators, strings, numbers and a filled
// argument list. Each reader moves the caller's cursor past the bytes it took, so calls chain from
// left to right. ParseArguments picks the name, string or number reader by the next character,
// resolves names through m_vars and m_constants, and leaves the values in m_args until its next
// call clears them. Bad input is reported, and what was read up to then is kept.
bool IsIdentChar(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// Limit in bytes, not characters, for one name or string.
constexpr size_t kTokenBytes = 255;

}  // namespace

// Empty, with the cursor unmoved, when no name starts here. A lead byte right before the
// terminator ends the name, so the cursor cannot step over the end of the text.
std::string ScriptEngine::ReadIdentifier(const char*& p) {
    std::string out;
    for (;;) {
        const unsigned char c = static_cast<unsigned char>(*p);
        size_t w = 0;
        if (IsIdentChar(c))
            w = 1;
        else if (IsLead(c) && p[1] != 0)
            w = 2;
        if (!w) break;
        // The whole character is tested before it is added, so none is split: at 254 bytes a
        // two-byte character would make 256, and the name ends at 254. The cursor then stays
        // inside the name.
        if (out.size() + w > kTokenBytes) {
            Report("トークン取得エラー", out);
            break;
        }
        out.append(p, w);
        p += w;
    }
    return out;
}

// Takes one operator character and an "=" directly after it: ">=5" gives ">=", but "> =5" gives
// ">". Without an operator the result is empty and the cursor stays.
std::string ScriptEngine::ReadOperator(const char*& p) {
    static constexpr std::string_view kOpChars = "+-*/%&|^~!><=`";
    std::string out;
    if (*p != 0 && kOpChars.find(*p) != std::string_view::npos) {
        out.push_back(*p++);
        if (*p == '=') out.push_back(*p++);
    }
    return out;
}

std::string ScriptEngine::ReadString(const char*& p) {
    std::string out;
    while (*p != 0 && *p != '"') {
        const size_t w = IsLead(static_cast<unsigned char>(*p)) && p[1] != 0 ? 2 : 1;
        if (out.size() + w > kTokenBytes) {
            Report("文字列取得エラー", out);
            // The rest of the string is not part of any value.
            while (*p != 0 && *p != '"') ++p;
            break;
        }
        out.append(p, w);
        p += w;
    }
    if (*p == '"')
        ++p;
    else
        Report("文法エラー", Sjis("文字列を閉じる \" が見つかりません。"));
    return out;
}

// Returns the token as text, sign and prefix included; NumberValue gives it a value. Hex letters
// are taken even without "0x", so "12ab" is consumed whole although its decimal value ends at 12.
std::string ScriptEngine::ReadNumber(const char*& p) {
    std::string out;
    if (*p == '-' || *p == '~') out.push_back(*p++);
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        out.append(p, 2);
        p += 2;
    }
    // The 32 bytes include the sign and the prefix.
    while (out.size() < 32 &&
           ((*p >= '0' && *p <= '9') || (*p >= 'A' && *p <= 'F') || (*p >= 'a' && *p <= 'f'))) {
        out.push_back(*p++);
    }
    return out;
}

// The sign is applied after the digits: "-12" gives -12, "~5" gives -6, "0x1F" gives 31. No digits
// give 0.
int32_t ScriptEngine::NumberValue(std::string_view t) {
    char sign = 0;
    if (!t.empty() && (t[0] == '-' || t[0] == '~')) {
        sign = t[0];
        t.remove_prefix(1);
    }
    int base = 10;
    if (t.size() >= 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
        base = 16;
        t.remove_prefix(2);
    }
    // Saturating conversion, as a C library's string-to-long on a 32-bit long.
    int64_t v = 0;
    for (char c : t) {
        const int d = AsciiDigit(c, base);
        if (d < 0) break;
        v = v * base + d;
        // Tested after each digit, so the 64-bit value cannot overflow. "0xFFFFFFFF" becomes
        // 2147483647, not -1.
        if (v > INT32_MAX) {
            v = INT32_MAX;
            break;
        }
    }
    int32_t r = static_cast<int32_t>(v);
    if (sign == '-')
        r = static_cast<int32_t>(0u - static_cast<uint32_t>(r));
    else if (sign == '~')
        r = ~r;
    return r;
}

int ScriptEngine::ParseCommand(const char*& p, std::string& name) {
    name.clear();
    while (IsIdentChar(static_cast<unsigned char>(*p)) && name.size() < 32) name.push_back(*p++);
    return FindCommand(name);
}

// The old arguments are cleared even when no list follows, so a command without parentheses never
// sees those of the one before.
void ScriptEngine::ParseArguments(const char*& p) {
    m_args.Clear();
    if (*p != '(') return;
    ++p;
    int count = 0;
    char msg[600];
    // Counts arguments beyond the last slot without storing them.
    auto store = [&](auto&& setter) {
        if (count < kArgCount) setter(count);
        ++count;
    };
    while (*p != ')') {
        const char c = *p;
        if (c == 0) {
            Report("文法エラー", Sjis("閉じカッコが見つかりません。"));
            break;
        }
        // Commas only separate, like blanks: "(1,,2)" fills two slots, with no empty one between.
        if (c == ' ' || c == '\t' || c == ',') {
            ++p;
            continue;
        }
        if (c == '$' || c == '%' || c == '!') {
            ++p;
            const std::string name = ReadIdentifier(p);
            const NamedValue* v = m_vars.Find(name);
            const int slot = count;
            // The slot is taken before the variable is checked. An undeclared or mistyped one
            // leaves it cleared, and the arguments after it keep their positions.
            store([](int) {});
            if (slot >= kArgCount) continue;
            if (!v) {
                std::snprintf(msg, sizeof msg,
                              Sjis("引数リスト中の変数%c%sは宣言されていません。").c_str(), c,
                              name.c_str());
                Report("デバッグ", msg);
            } else if (v->tag != c) {
                std::snprintf(msg, sizeof msg,
                              Sjis("引数リスト中の変数%c%sの型が不正です。").c_str(), c,
                              name.c_str());
                Report("デバッグ", msg);
            } else if (c == kTagString) {
                if (v->s.size() > kArgSlotBytes - 1) {
                    std::snprintf(
                        msg, sizeof msg,
                        Sjis("引数リスト中の変数%c%sが長すぎます。255バイトで切ります。").c_str(),
                        c, name.c_str());
                    Report("デバッグ", msg);
                }
                m_args.SetString(slot, CutAtCharBoundary(v->s, kArgSlotBytes - 1));
            } else if (c == kTagInt) {
                m_args.SetInt(slot, v->i);
            } else {
                m_args.SetFloat(slot, v->f);
            }
            continue;
        }
        if (c == '"' || c == '\'') {
            ++p;
            const std::string s = ReadString(p);
            store([&](int k) { m_args.SetString(k, s); });
            continue;
        }
        if ((c >= '0' && c <= '9') || c == '-' || c == '~') {
            const int32_t v = NumberValue(ReadNumber(p));
            store([&](int k) { m_args.SetInt(k, v); });
            continue;
        }
        const std::string name = ReadIdentifier(p);
        // An empty name means the character starts no token. It must end the parsing below, since
        // the cursor has not moved and the loop would never finish.
        const NamedValue* k = name.empty() ? nullptr : m_constants.Find(name);
        if (!k || (k->tag != kTagInt && k->tag != kTagString && k->tag != kTagFloat)) {
            std::snprintf(msg, sizeof msg,
                          Sjis(k ? "名前付き定数 %s の値が不正です。"
                                 : "名前付き定数 %s は定義されていません。")
                              .c_str(),
                          name.c_str());
            // Arguments stored so far stay; the rest of the line is skipped.
            Report("デバッグ", msg);
            while (*p != 0) ++p;
            return;
        }
        store([&](int s) {
            if (k->tag == kTagInt)
                m_args.SetInt(s, k->i);
            else if (k->tag == kTagFloat)
                m_args.SetFloat(s, k->f);
            else
                m_args.SetString(s, CutAtCharBoundary(k->s, kArgSlotBytes - 1));
        });
    }
    // The loop also ends at the terminator, which must not be stepped over.
    if (*p == ')') ++p;
    if (count >= kArgCount) {
        Report("デバッグ", Sjis("パラメータが多すぎます。以降のパラメータは捨てられます。"));
        while (*p != 0) ++p;
    }
}

}  // namespace qor
