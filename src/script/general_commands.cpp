// The general commands: caption and memo, play mode, pauses and waits, title return, the save,
// load and skip switches, and the small value commands that answer in "reg".
#include <climits>

#include "base/ascii.h"
#include "script/command_table.h"
#include "script/script_engine.h"
#include "script/sjis.h"

namespace qor {

namespace {

// Full-width characters that have a half-width form, as Shift-JIS pairs.
char HalfWidth(unsigned char a, unsigned char b) {
    // Lead byte high, trail byte low, so the ranges below can be compared as single numbers.
    const int code = a << 8 | b;
    // The digits are consecutive in Shift-JIS: 0x8252 lies 3 after 0x824F and gives '3'. The two
    // letter ranges work the same way.
    if (code >= 0x824F && code <= 0x8258) return static_cast<char>('0' + code - 0x824F);
    if (code >= 0x8260 && code <= 0x8279) return static_cast<char>('A' + code - 0x8260);
    if (code >= 0x8281 && code <= 0x829A) return static_cast<char>('a' + code - 0x8281);
    switch (code) {
        case 0x8140:
            return ' ';
        case 0x817C:
            return '-';
        case 0x817B:
            return '+';
        case 0x8160:
            return '~';
        default:
            // 0 tells the caller that there is no half-width form and the pair is to be kept.
            return 0;
    }
}

// Converts digits and the minus sign and copies other bytes unchanged; "-12" grows from 3 bytes to
// 6.
std::string FullWidth(std::string_view s) {
    std::string out;
    for (char c : s) {
        int code = 0;
        if (c >= '0' && c <= '9')
            code = 0x824F + (c - '0');
        else if (c == '-')
            code = 0x817C;
        if (code) {
            out.push_back(static_cast<char>(code >> 8));
            out.push_back(static_cast<char>(code & 0xFF));
        } else {
            out.push_back(c);
        }
    }
    return out;
}

}  // namespace

namespace {

// Works in stages: narrow full-width text, take off a leading - or ~, take off 0x, then read
// digits until the first character that is not one. Text without digits gives 0.
int32_t ParseNumText(std::string_view text) {
    std::string t;
    // The first character decides for the whole text; a text that starts half-width is copied
    // without narrowing.
    if (!text.empty() && IsLead(static_cast<unsigned char>(text[0]))) {
        for (size_t i = 0; i < text.size();) {
            const unsigned char c = static_cast<unsigned char>(text[i]);
            // A lead byte at the very end has no partner and is copied alone, which avoids reading
            // past the text.
            if (IsLead(c) && i + 1 < text.size()) {
                const char h = HalfWidth(c, static_cast<unsigned char>(text[i + 1]));
                if (h)
                    t.push_back(h);
                else
                    t.append(text.substr(i, 2));
                i += 2;
            } else {
                t.push_back(static_cast<char>(c));
                ++i;
            }
        }
    } else {
        t.assign(text);
    }
    std::string_view v = t;
    char mark = 0;
    // The mark comes off before the 0x test, so "-0x10" is read as hexadecimal and gives -16.
    if (!v.empty() && (v[0] == '-' || v[0] == '~')) {
        mark = v[0];
        v.remove_prefix(1);
    }
    int base = 10;
    if (v.size() >= 2 && v[0] == '0' && (v[1] == 'x' || v[1] == 'X')) {
        base = 16;
        v.remove_prefix(2);
    }
    size_t i = 0;
    while (i < v.size() && (v[i] == ' ' || v[i] == '\t' || v[i] == '\n' || v[i] == '\r')) ++i;
    bool negative = false;
    // A second sign after the mark is accepted: "--5" is negated twice and gives 5.
    if (i < v.size() && (v[i] == '+' || v[i] == '-')) negative = v[i++] == '-';
    if (base == 16 && i + 1 < v.size() && v[i] == '0' && (v[i + 1] == 'x' || v[i + 1] == 'X'))
        i += 2;
    int64_t value = 0;
    for (int d; i < v.size() && (d = AsciiDigit(v[i], base)) >= 0; ++i) {
        value = value * base + d;
        // Stopping just past the int range keeps the 64-bit value from overflowing on long digit
        // strings; the clamps below then apply, so "3000000000" gives 2147483647.
        if (value > static_cast<int64_t>(INT32_MAX) + 1) break;
    }
    if (negative) value = -value;
    if (value > INT32_MAX) value = INT32_MAX;
    if (value < INT32_MIN) value = INT32_MIN;
    int32_t r = static_cast<int32_t>(value);
    if (mark == '-')
        r = static_cast<int32_t>(0u - static_cast<uint32_t>(r));
    else if (mark == '~')
        r = ~r;
    return r;
}

}  // namespace

void ScriptEngine::SetCaption() {
    const std::string caption =
        memoText.empty() ? titleText : Fmt("%s － %s", titleText.c_str(), memoText.c_str());
    // The host is told about real changes alone, so this may be called freely after any edit of
    // the title or memo.
    if (caption == m_caption) return;
    m_caption = caption;
    m_host.SetCaption(caption);
}

// Runs inside a command handler, so it moves the script position but leaves starting the title
// scenario to a later frame step.
void ScriptEngine::BackTitle() {
    m_frame.textAdvanceMode = kAdvanceNormal;
    m_host.CheckSkipToChoice(false);
    m_frame.waitState = kWaitModeChange;
    m_host.BackToTitle();
    // Drops any running macros, whose contexts hang below the root.
    m_root.child.reset();
    LoadScript("TITLE", "START");
    m_fileName = "TITLE";
    m_sectionName = "START";
    m_blockName.clear();
    // The cache points at the mark of the old position and is dropped before the marks are saved.
    ResetReadMarkCache();
    m_host.SaveReadMarks();
    m_root.frames.PopBackTo("top");
    // The frame stack needs a "top" entry at its bottom, because ^go and ^jp unwind to that name.
    if (m_root.frames.empty()) m_root.frames.AppendInt("top", 0);
    SetCaption();
    m_frame.frameStep = FrameStep::ScenarioStart;
    m_frame.stepStopRequest = 1;
    DeclareModeGlobal(modeValue);
}

// RunCommand reaches these handlers by id through the registry, after ParseArguments has filled
// the slots. They capture this, so they must not outlive the engine.
void ScriptEngine::RegisterGeneralCommands() {
    CommandRegistry& r = m_registry;
    r.Register(cmd::title, [this](const ArgumentSlots& a) {
        titleText.assign(a.Str(0));
        // A new title starts without a memo, so the caption shows the title alone until memo runs
        // again.
        memoText.clear();
        SetCaption();
    });
    r.Register(cmd::memo, [this](const ArgumentSlots& a) {
        memoText.assign(CutAtCharBoundary(a.Str(0), kMaxMemo));
        SetCaption();
    });
    r.Register(cmd::mode, [this](const ArgumentSlots& a) { playMode = a.Int(0); });
    r.Register(cmd::exit, [this](const ArgumentSlots&) { m_host.PostClose(); });
    // In the other text advance modes the statement sets no wait and the script runs on.
    r.Register(cmd::pause, [this](const ArgumentSlots&) {
        if (m_frame.textAdvanceMode == kAdvanceOff || m_frame.textAdvanceMode == kAdvanceNormal)
            m_frame.waitState = kWaitPause;
    });
    r.Register(cmd::wait, [this](const ArgumentSlots& a) {
        waitStart = m_platform.clock().NowMs();
        // A negative length would wait for ever.
        waitLength = a.Type(0) == kArgInt && a.Int(0) > 0 ? static_cast<uint32_t>(a.Int(0)) : 0;
        m_frame.waitState = kWaitTimed;
    });
    r.Register(cmd::backtitle, [this](const ArgumentSlots&) { BackTitle(); });
    // The four save and load switches work in play mode 0 alone; in other modes the command is
    // accepted and changes nothing.
    r.Register(cmd::saveenable, [this](const ArgumentSlots&) {
        if (playMode == 0) saveEnabled = 1;
    });
    r.Register(cmd::savedisable, [this](const ArgumentSlots&) {
        if (playMode == 0) saveEnabled = 0;
    });
    r.Register(cmd::loadenable, [this](const ArgumentSlots&) {
        if (playMode == 0) loadEnabled = 1;
    });
    r.Register(cmd::loaddisable, [this](const ArgumentSlots&) {
        if (playMode == 0) loadEnabled = 0;
    });
    // Also ends a skip in progress, since it overwrites the current mode.
    r.Register(cmd::skipenable,
               [this](const ArgumentSlots&) { m_frame.textAdvanceMode = kAdvanceNormal; });
    r.Register(cmd::skipdisable,
               [this](const ArgumentSlots&) { m_frame.textAdvanceMode = kAdvanceOff; });
    // Answers with the slot index, not the value: for 3, 9, 9 the maximum is 1, as ties keep the
    // earlier slot. The scan stops at the first empty slot.
    auto extreme = [this](const ArgumentSlots& a, bool largest) {
        int best = 0;
        for (int k = 1; k < kArgCount && a.Type(k) != kArgNone; ++k) {
            if (largest ? a.Int(k) > a.Int(best) : a.Int(k) < a.Int(best)) best = k;
        }
        SetRegInt(best);
    };
    r.Register(cmd::max, [extreme](const ArgumentSlots& a) { extreme(a, true); });
    r.Register(cmd::min, [extreme](const ArgumentSlots& a) { extreme(a, false); });
    r.Register(cmd::num, [this](const ArgumentSlots& a) {
        SetRegInt(a.Type(0) == kArgString ? ParseNumText(a.Str(0)) : 0);
    });
    r.Register(cmd::str, [this](const ArgumentSlots& a) {
        int32_t v = 0;
        if (a.Type(0) == kArgInt)
            v = a.Int(0);
        else if (a.Type(0) == kArgFloat)
            v = static_cast<int32_t>(a.Float(0));
        SetRegString(FullWidth(std::to_string(v)));
    });
    r.Register(cmd::rand, [this](const ArgumentSlots& a) {
        // Added in 64 bits so that INT_MAX does not overflow. The argument itself is a possible
        // result: 5 gives 0 to 5. An argument of -1 would make the divisor 0 and is rejected.
        const int64_t range = static_cast<int64_t>(a.Int(0)) + 1;
        if (a.Type(0) != kArgInt || range == 0) {
            Report("デバッグ", Sjis("randコマンドの引数が不正です。"));
            return;
        }
        SetRegInt(static_cast<int32_t>(RandomDraw() % range));
    });
    r.Register(cmd::readal,
               [this](const ArgumentSlots& a) { readColouring = a.Int(0) != 0 ? 1 : 0; });
}

int ScriptEngine::RandomDraw() {
    // Seeded on first use from the clock in whole seconds.
    if (!m_randSeeded) {
        m_randState = m_platform.clock().NowMs() / 1000;
        m_randSeeded = true;
    }
    m_randState = m_randState * 214013u + 2531011u;
    // Uses bits 16 to 30, so a draw lies between 0 and 32767; a state of 0 advances to 2531011 and
    // yields 38.
    return static_cast<int>((m_randState >> 16) & 0x7FFF);
}

// Keeps the highest line reached for each file, section and block. Consecutive lines mostly share
// a key, so the last entry is cached and the list is searched when the key changes.
void ScriptEngine::MarkRead() {
    const std::string key = m_fileName + "," + m_sectionName + "," + m_blockName;
    const int line = m_root.lineNo;
    if (!m_readMarkCache || m_readMarkCache->name != key) {
        m_readMarkCache = m_readMarks.Find(key);
        if (!m_readMarkCache) {
            m_readMarkCache = &m_readMarks.AppendInt(key, line);
            return;
        }
    }
    if (m_readMarkCache->tag != kTagInt) m_readMarkCache->SetInt(line);
    // The mark only rises, so going back to an earlier line does not forget later ones.
    if (line > m_readMarkCache->i) m_readMarkCache->i = line;
}

bool ScriptEngine::IsRead() {
    const std::string key = m_fileName + "," + m_sectionName + "," + m_blockName;
    const NamedValue* m = m_readMarks.Find(key);
    return m && m->tag == kTagInt && m->i > m_root.lineNo;
}

bool ScriptEngine::LineIsNew() {
    const std::string key = m_fileName + "," + m_sectionName + "," + m_blockName;
    const NamedValue* m = m_readMarks.Find(key);
    return !m || m->tag != kTagInt || int64_t{m->i} - m_root.lineNo <= 1;
}

// Needed whenever the cached pointer may no longer fit; the next MarkRead looks its entry up
// again.
void ScriptEngine::ResetReadMarkCache() {
    m_readMarkCache = nullptr;
}

}  // namespace qor
