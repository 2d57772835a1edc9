// Message text: preparation, typing, line breaking, waits and the backlog.
#include "text/message_text.h"

#include <algorithm>

#include "base/ascii.h"
#include "platform/text_codec.h"

namespace qor {

namespace {

bool IsLead(unsigned char c) {
    return platform::IsSjisLead(c);
}
// Either character opens a tag. The line breaking does tell them apart: "@" before any tag lets it
// hang, "\" only before "n".
bool IsTagStart(char c) {
    return c == '\\' || c == '@';
}
// A single byte at the very end is returned as it is, and a position past the end gives 0, which
// matches none of the character classes below.
unsigned Code(std::string_view s, size_t i) {
    if (i + 1 >= s.size()) return i < s.size() ? static_cast<unsigned char>(s[i]) : 0;
    return static_cast<unsigned char>(s[i]) * 256u + static_cast<unsigned char>(s[i + 1]);
}

// In this range opening brackets have odd codes and closing ones the even code after: 0x8175 opens
// a quotation and 0x8176 closes it.
bool IsOpeningBracket(unsigned code) {
    return code >= 0x8165 && code <= 0x8179 && (code & 1);
}
// Symbols and closing brackets: these hang at the end of a full row whatever follows them.
bool HangsAlways(unsigned code) {
    return (code >= 0x8141 && code <= 0x814F) || (code >= 0x8150 && code <= 0x817B && !(code & 1));
}
// Small kana and the marks that continue a word: they hang unless a symbol or a closing bracket
// follows them, which would then be left alone at the start of the next row.
bool HangsWhenAlone(unsigned code) {
    static constexpr unsigned kCodes[] = {
        0x8158, 0x815B, 0x8163,                                          // 々 ー …
        0x829F, 0x82A1, 0x82A3, 0x82A5, 0x82A7, 0x82E1, 0x82E3, 0x82E5,  // ぁぃぅぇぉゃゅょ
        0x82EC, 0x82C1,                                                  // ゎ っ
        0x8340, 0x8342, 0x8344, 0x8346, 0x8348, 0x8383, 0x8385, 0x8387,  // ァィゥェォャュョ
        0x838E, 0x8395, 0x8396, 0x8362,                                  // ヮ ヵ ヶ ッ
    };
    return std::find(std::begin(kCodes), std::end(kCodes), code) != std::end(kCodes);
}

bool IsNameChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}
// A voice name is a run of single-byte characters up to the next tag.
bool IsVoiceChar(char c) {
    const auto u = static_cast<unsigned char>(c);
    // The upper bound ends the name at a two-byte character and the test for "[" ends it at a
    // speaker label, so neither is swallowed when it follows the voice tag directly.
    return u > 0x20 && u < 0x7F && !IsTagStart(c) && c != '[';
}

}  // namespace

CMessageText::CMessageText(ITextHost& host, FrameControl& frame, platform::IClock& clock,
                           platform::Trace& trace, CAntiFont& font, ScreenFont& screen)
    : m_host(host),
      m_frame(frame),
      m_clock(clock),
      m_trace(trace),
      m_font(font),
      m_screen(screen) {}

// The backlog window has an index of its own outside the host's window table. The result can be
// null, and callers have to test it.
TextWindow* CMessageText::WindowAt(int index) {
    return index == kBacklogWindow ? m_host.BacklogWindow() : m_host.Window(index);
}

TextWindow* CMessageText::Current() {
    const int i = m_host.CurrentWindowIndex();
    return i >= 0 ? m_host.Window(i) : nullptr;
}

bool CMessageText::AppendBounded(std::string& to, std::string_view what) {
    // A piece that does not fit is refused whole, so a two-byte character or tag is never cut in
    // half. The stored text stays below kTextBufferBytes.
    if (to.size() + what.size() >= kTextBufferBytes) return false;
    to += what;
    return true;
}

// Takes ">2" with a literal number, or ">%name" and ">name" with a variable. Anything that gives
// no valid index leaves the current window as it is.
void CMessageText::SelectWindow(std::string_view line) {
    if (line.empty() || line[0] != '>') return;
    std::string_view rest = line.substr(1);
    std::optional<int32_t> index;
    if (!rest.empty() && rest[0] >= '0' && rest[0] <= '9') {
        int32_t v = 0;
        // The bound on v stops the reading long before a 32-bit number overflows: the largest
        // value it can leave is 999999, which the range check below then judges.
        for (size_t i = 0; i < rest.size() && rest[i] >= '0' && rest[i] <= '9' && v < 100000; ++i)
            v = v * 10 + (rest[i] - '0');
        index = v;
    } else if (!rest.empty() && rest[0] == '%') {
        index = m_host.IntVariable(rest.substr(1), true);
    } else if (!rest.empty()) {
        index = m_host.IntVariable(rest, false);
    }
    // An index outside the window table would leave no window to type into.
    if (!index || *index < 0 || *index >= m_host.WindowCount()) return;
    TextWindow* from = Current();
    TextWindow* to = m_host.Window(*index);
    if (!to) return;
    // The new window takes over the state of the old one, so text that moves to it meets the same
    // shown, hidden or off state.
    if (from && from != to) to->state = from->state;
    m_host.SetCurrentWindowIndex(*index);
}

// The first half turns the script line into s.prepared: two-byte characters, labels and known tags
// are kept, string variables filled in and stray single bytes dropped. The second half readies the
// window and sets the state from which TypeText works. Without a current window the line still
// reaches the backlog and the trace, but no typing starts.
void CMessageText::TextStatement(std::string_view line) {
    TextState& s = m_state;
    m_frame.stepRepeatRequest = 0;
    s.prepared.clear();
    s.readPos = s.pageMark = 0;
    s.pageChars = 0;
    TextWindow* w = Current();
    const int pitch = s.fontSize + (w ? w->lineGap : 0);

    bool overflow = false;
    // The first piece that does not fit sets the flag, which ends the scan below; what was
    // prepared up to there is still typed.
    auto put = [&](std::string_view b) {
        if (!AppendBounded(s.prepared, b)) overflow = true;
    };
    // "\s" and a name ending before `end`: the value of that string variable goes to `to`.
    auto insertVariable = [&](std::string& to, size_t& i, size_t end) {
        size_t k = i;
        while (k < end && IsNameChar(line[k])) ++k;
        // A variable the host does not know adds nothing, but its name is passed over all the
        // same.
        if (auto v = m_host.StringVariable(line.substr(i, k - i)))
            if (!AppendBounded(to, *v)) overflow = true;
        i = k;
    };

    size_t i = 0;
    while (i < line.size() && !overflow) {
        const char c = line[i];
        if (IsLead(static_cast<unsigned char>(c))) {
            if (i + 1 >= line.size()) break;
            put(line.substr(i, 2));
            // The count feeds SetDeadline, which gives longer text more time before it advances by
            // itself.
            ++s.pageChars;
            i += 2;
        } else if (c == '[') {
            if (!w)
                m_host.DebugMessage(
                    Sjis("名前ラベルを表示するカレントウィンドウが設定されていません。"));
            else if (w->state == kWindowHidden)
                m_host.DrawWindow(m_host.CurrentWindowIndex());
            // A label without its closing bracket takes the rest of the line as the name.
            const size_t close = std::min(line.find(']', i + 1), line.size());
            std::string name;
            for (size_t k = i + 1; k < close;) {
                if (IsTagStart(line[k]) && k + 1 < close && AsciiLower(line[k + 1]) == 's') {
                    // A string variable can stand inside the label. Its name ends at the bracket
                    // at the latest.
                    k += 2;
                    insertVariable(name, k, close);
                } else {
                    const size_t n = IsLead(static_cast<unsigned char>(line[k])) ? 2 : 1;
                    if (!AppendBounded(name, line.substr(k, n))) overflow = true;
                    k += n;
                }
            }
            s.nameLabel = name;
            put("[");
            put(name);
            put("]");
            if (w) {
                // The label takes the first row, so the text begins on the second.
                w->row = 1;
                w->column = 0;
                w->penX = w->originX;
                w->penY = w->originY + pitch;
            }
            i = close + 1;
        } else if (IsTagStart(c) && i + 1 < line.size()) {
            const char t = AsciiLower(line[i + 1]);
            if (t == 'c') {
                size_t end = i + 2;
                while (end < line.size() && IsVoiceChar(line[end])) ++end;
                // The tag is copied with its name, and the voice starts only when HandleChar
                // reaches it during typing.
                put(line.substr(i, end - i));
                i = end;
            } else if (t == 'f' || t == 'i') {
                put(line.substr(i, 2));
                // These two tags close the statement, so whatever follows them on the line is
                // dropped.
                break;
            } else if (t == 'n') {
                put(line.substr(i, 2));
                if (w) {
                    w->row = int8_t(w->row + 1 >= w->lines ? 0 : w->row + 1);
                    w->column = 0;
                }
                i += 2;
            } else if (t >= '0' && t <= '9') {
                put(line.substr(i, 2));
                ++s.pageChars;
                i += 2;
            } else if (t == 'p') {
                // The click wait inside a text; typing stops at it.
                put(line.substr(i, 2));
                i += 2;
            } else if (t == 's') {
                i += 2;
                // The value is copied as it stands. A tag inside it is not looked at here but is
                // obeyed when HandleChar comes to it.
                insertVariable(s.prepared, i, line.size());
            } else {
                break;
            }
        } else if (IsTagStart(c)) {
            break;
        } else {
            ++i;  // single-byte characters are not part of message text
        }
    }
    if (overflow)
        m_host.DebugMessage(Sjis("テキストが長すぎます。64KBを超える部分は表示されません。"));

    // An empty next line ends the page, so the page wait is added here. It must be there before
    // the backlog copy is made, because DrawBacklogPage ends its page at an entry with this tag
    // last.
    if (m_host.PlayMode() != 2 && m_host.NextLineEmpty() && !overflow) put("\\f");
    CaptureBacklog(s.prepared);
    // The old mark has to be fetched before the line is marked; the other way round every line
    // would look read, and both the colouring and the stop on unread text would go wrong.
    m_lineWasRead = m_host.CurrentLineRead();
    m_host.MarkCurrentLineRead();

    // The trace shows who speaks and what, without the tags.
    std::string shown;
    // Labels are skipped whole. Tags fall out by themselves, as their bytes are not lead bytes.
    for (size_t k = 0; k < s.prepared.size(); ++k) {
        if (s.prepared[k] == '[') {
            k = std::min(s.prepared.find(']', k), s.prepared.size());
        } else if (IsLead(static_cast<unsigned char>(s.prepared[k])) && k + 1 < s.prepared.size()) {
            shown += s.prepared.substr(k++, 2);
        }
    }
    m_trace.Event("text", s.nameLabel + "|" + shown);

    if (!w) {
        // Nothing to type into: the statement ends here and the scenario goes on.
        m_host.DebugMessage(Sjis("テキストを表示するカレントウィンドウが設定されていません。"));
        return;
    }
    // TypeText draws a window that is hidden, so this change is what brings one that was off onto
    // the screen.
    if (w->state == kWindowOff) w->state = kWindowHidden;
    if (!s.continueFlag) {
        w->column = 0;
        w->row = 0;
    } else {
        // The label is drawn again at once: its plate may stay.
        if (s.nameLabel.empty())
            ClearWindowPage(m_host.CurrentWindowIndex());
        else
            m_host.ClearWindowText(m_host.CurrentWindowIndex());
        w->penX = w->originX;
        w->penY = w->originY;
        if (!s.nameLabel.empty()) {
            // The label takes the first row, as when it was first typed.
            DrawNameLabel(m_host.CurrentWindowIndex(), s.nameLabel);
            FlushChanged();
            w->penY = w->originY + pitch;
            w->row = 1;
            w->column = 0;
        }
        // The flag that the "\i" tag set serves for one statement only.
        s.continueFlag = false;
    }
    m_host.SetCurrentOperation(kStatementText);
    m_frame.statementKind = kStatementText;
    // This state, the statement kind and m_finished together let TypeText work; it returns at once
    // if the statement is finished or of another kind.
    m_frame.waitState = kWaitTyping;
    m_typingWindow = m_host.CurrentWindowIndex();
    m_finished = false;
    // Needs pageChars complete, so it comes after the scan.
    SetDeadline();
    // In this mode saving comes back when the "\f" tag starts its page wait.
    if (m_host.PlayMode() == 0) m_host.SetSaveLoadEnabled(false);
}

// The wait is the longer of two: time per character plus the click wait, or the minimum. With 50
// ms per character, a click wait of 2 s and a minimum of 3 s, 40 characters give 4000 ms, while 5
// characters give 2250 ms and so get 3000.
void CMessageText::SetDeadline() {
    const ITextHost::AutoWaits a = m_host.AutoAdvanceWaits();
    const uint32_t now = m_clock.NowMs();
    const uint32_t wait =
        uint32_t(a.perCharMs) * uint32_t(m_state.pageChars) + 1000u * a.clickWaitS;
    m_state.autoDeadline = now + std::max(wait, 1000u * uint32_t(a.minWaitS));
}

// Answers true only during a line or page wait, with no voice playing and no skipping under way.
// The end of a voice can stand in for the deadline.
bool CMessageText::AutoAdvanceDue(bool voicePlaying, bool advanceAtVoiceEnd) {
    const int mode = m_frame.textAdvanceMode;
    if (mode == kAdvanceSkipCtrl || mode == kAdvanceSkipToChoice) return false;
    if (m_frame.waitState != kWaitLineClick && m_frame.waitState != kWaitPageClick) return false;
    if (voicePlaying) return false;
    // Taking the difference as a signed number keeps the test right when the millisecond counter
    // wraps round to 0.
    const bool due = advanceAtVoiceEnd || int32_t(m_clock.NowMs() - m_state.autoDeadline) >= 0;
    // Starting the deadline afresh keeps the next call from reporting the same one again.
    if (due) SetDeadline();
    return due;
}

void CMessageText::EmptyStatement() {
    TextState& s = m_state;
    // An empty line counts only in play mode 2, with text on the page already and no continuation
    // pending.
    if (m_host.PlayMode() != 2 || s.currentText.empty() || s.continueFlag) return;
    // The break goes into the backlog, the page's text and the live window alike, so that a later
    // redraw gives the same rows as the screen has now.
    CaptureBacklog("\\n");
    AppendBounded(s.currentText, "\\n");
    if (TextWindow* w = Current()) BreakLine(*w);
}

void CMessageText::CaptureBacklog(std::string_view text) {
    BacklogEntry e;
    e.playMode = m_host.PlayMode();
    // The voice of the entry is still unknown here; HandleChar adds it to the newest entry when
    // the voice tag is typed.
    e.text = std::string(text.substr(0, kTextBufferBytes - 1));
    m_state.backlog.push_back(std::move(e));
    ++m_state.backlogCounter;
}

void CMessageText::ClearBacklog() {
    m_state.backlog.clear();
    m_state.backlogCounter = 0;
    if (TextWindow* w = Current()) {
        w->penX = w->originX;
        w->penY = w->originY;
        w->row = w->column = 0;
    }
    // RedrawPage builds on this text, so it goes together with the pen position it was laid out
    // for.
    m_state.currentText.clear();
}

void CMessageText::Fnt(int size, COLORREF colour, int shadowOffset, COLORREF shadowColour) {
    TextState& s = m_state;
    // The shadow is packed in one word, offset in the top byte and colour below: offset 2 with
    // colour 0x808080 gives 0x02808080. An offset of 0 keeps the shadow set before.
    const uint32_t shadow = shadowOffset != 0
                                ? (uint32_t(shadowOffset) << 24) | (shadowColour & 0xFFFFFF)
                                : s.shadowWord;
    // A font that was not made last time is tried again, even if nothing else changed.
    if (size == s.fontSize && colour == s.textColour && shadow == s.shadowWord && m_screen.made)
        return;
    s.fontSize = size;
    s.textColour = colour;
    s.shadowWord = shadow;
    CreateScreenFont(m_screen, m_font, s.faceName, size);
    SetScreenTextColour(m_screen, colour);
    // Typing moves the pen by this width, so it has to be read after CreateScreenFont has measured
    // the new cell.
    s.glyphWidth = m_font.CellWidth();
}

void CMessageText::SelectFace(std::string_view faceSjis) {
    TextState& s = m_state;
    s.faceName = std::string(faceSjis);
    // The size and colours stay as Fnt set them. Text already on the page is not drawn again here.
    CreateScreenFont(m_screen, m_font, s.faceName, s.fontSize);
    SetScreenTextColour(m_screen, s.textColour);
    s.glyphWidth = m_font.CellWidth();
}

// Moves the stretch of the prepared text between pageMark and readPos into the page's text, which
// is what RedrawPage lays out first. A call with nothing new typed adds no characters, just the
// line break if asked for.
void CMessageText::AppendShown(bool withNewline) {
    TextState& s = m_state;
    const size_t from = std::min(s.pageMark, s.prepared.size());
    const size_t to = std::min(s.readPos, s.prepared.size());
    bool ok = AppendBounded(s.currentText, std::string_view(s.prepared).substr(from, to - from));
    if (ok && withNewline) ok = AppendBounded(s.currentText, "\\n");
    // What is kept in the page's text is no longer "typed so far" of this statement: a page redraw
    // would draw it twice.
    s.pageMark = to;
    if (!ok)
        m_host.DebugMessage(
            Sjis("表示済みテキストが64KBを超えました。超えた部分は記録されません。"));
}

void CMessageText::BreakLine(TextWindow& w) {
    w.penX = w.originX;
    w.column = 0;
    w.penY += m_state.fontSize + w.lineGap;
    w.row = int8_t(w.row + 1);
    // After the last row the pen goes back to the top: with 3 lines, a break on row 2 leads to row
    // 0. The window is not cleared here.
    if (w.row >= w.lines) {
        w.penY = w.originY;
        w.row = 0;
    }
}

// Runs after a character was drawn and the pen moved, and decides by the character to come whether
// the row ends now.
void CMessageText::ApplyLineBreaking(TextWindow& w) {
    const std::string_view text = m_state.prepared;
    const size_t next = m_state.readPos;
    const unsigned n = Code(text, next);
    if (w.column < w.charsPerLine) {
        // With one cell left, an opening bracket would stand alone at the end of the row, so it
        // goes to the next one.
        if (w.charsPerLine - w.column == 1 && IsOpeningBracket(n)) BreakLine(w);
        return;
    }
    bool hangs = false;
    if (next >= text.size()) {
        // At the end of the text HandleChar makes the break itself, after it has seen that the row
        // is full.
        hangs = true;
    } else if (IsTagStart(text[next])) {
        // A "\n" that follows makes its own break, and a second one here would leave an empty row.
        // Other "\" tags do break, so an icon they place stands on the new row.
        hangs = text[next] == '@' || (next + 1 < text.size() && AsciiLower(text[next + 1]) == 'n');
    } else if (HangsAlways(n)) {
        hangs = true;
    } else if (HangsWhenAlone(n)) {
        // With the row full and a small kana followed by a closing bracket, both move down
        // together. If ordinary text follows the kana, it hangs past the last column instead.
        const unsigned after = Code(text, next + 2);
        hangs = !(next + 2 < text.size() && HangsAlways(after));
    }
    if (!hangs) BreakLine(w);
}

void CMessageText::EndStatement() {
    // TypeText does nothing more until the next TextStatement clears this flag.
    m_finished = true;
    m_frame.stepFlag = 0;
}

// Handles one unit of the prepared text at readPos: a character, a label or a tag. Next means
// there may be more to do, Stop that a wait or the end was reached. With `replay` set the text is
// just laid out again: waits and voices are passed over, the wait state is left alone, and the end
// of the text simply stops the loop.
CMessageText::Step CMessageText::HandleChar(bool replay) {
    TextState& s = m_state;
    TextWindow* w = WindowAt(m_typingWindow);
    if (!w) return Step::Stop;
    const std::string& text = s.prepared;
    const int mode = m_frame.textAdvanceMode;
    const bool skipping = mode == kAdvanceSkipCtrl || mode == kAdvanceSkipToChoice;

    if (s.readPos >= text.size()) {
        if (replay) return Step::Stop;
        // A statement without any text asks for no click.
        if (text.empty()) {
            m_frame.waitState = kWaitNone;
            EndStatement();
            return Step::Stop;
        }
        // Appends the line break as well, since the window breaks its line below; a redraw has to
        // follow the same rows.
        AppendShown(true);
        m_host.MarkCurrentLineRead();
        // On a full row the break comes first, so the icon stands at the start of the next row.
        // Otherwise the icon follows the last character and the break comes after it, ready for
        // the next statement.
        if (w->column >= w->charsPerLine) {
            BreakLine(*w);
            m_host.PlaceClickIcon(m_typingWindow, w->penX, w->penY);
        } else {
            m_host.PlaceClickIcon(m_typingWindow, w->penX, w->penY);
            BreakLine(*w);
        }
        if (skipping || s.speedLevel == 4) {
            m_frame.waitState = kWaitNone;
        } else {
            m_frame.waitState = kWaitLineClick;
            // Finishing the page at once holds for this statement only; the next one is typed at
            // the normal pace.
            m_frame.textAdvanceMode = kAdvanceNormal;
        }
        EndStatement();
        return Step::Stop;
    }

    const size_t i = s.readPos;
    const char c = text[i];
    if (IsLead(static_cast<unsigned char>(c)) && i + 1 < text.size()) {
        const unsigned code = Code(text, i);
        DrawGlyph(m_typingWindow, std::string_view(text).substr(i, 2));
        s.readPos += 2;
        w->penX += s.glyphWidth + w->charGap;
        w->column = int8_t(w->column + 1);
        if (code == 0x8175 || code == 0x8177 || code == 0x8169) ++s.bracketDepth;  // 「 『 （
        if (code == 0x8176 || code == 0x8178 || code == 0x816A) {                  // 」 』 ）
            // When the outermost bracket closes, the speech is over and the name is forgotten;
            // until then a continued statement can draw it again. A closing bracket without an
            // opening one is held at 0 and does not go negative.
            if (--s.bracketDepth < 1) {
                s.bracketDepth = 0;
                s.nameLabel.clear();
            }
        }
        ApplyLineBreaking(*w);
        return Step::Next;
    }
    if (c == '[') {
        const size_t close = std::min(text.find(']', i + 1), text.size());
        const std::string_view name = std::string_view(text).substr(i + 1, close - i - 1);
        // The clamp covers a label without its closing bracket, where readPos would otherwise pass
        // the end.
        s.readPos = std::min(close + 1, text.size());
        if (m_typingWindow == kBacklogWindow) {
            // On a backlog page every speaker's name heads the row above its text.
            if (w->column != 0) BreakLine(*w);
            DrawLabelAtPen(m_typingWindow, name);
            BreakLine(*w);
            return Step::Next;
        }
        DrawNameLabel(m_typingWindow, name);
        // The text after the label starts on the second row, wherever the pen was.
        w->penX = w->originX;
        w->penY = w->originY + s.fontSize + w->lineGap;
        w->column = 0;
        w->row = 1;
        return Step::Next;
    }
    if (!IsTagStart(c) || i + 1 >= text.size()) {
        // Stray single bytes, and a tag character with nothing after it, are passed over without
        // moving the pen.
        ++s.readPos;
        return Step::Next;
    }
    const char tag = text[i + 1];
    const char t = AsciiLower(tag);
    // Moving past the tag first lets typing resume behind it after a wait, and puts the tag into
    // the part that AppendShown keeps.
    s.readPos += 2;
    if (t >= '0' && t <= '9') {
        // A digit tag takes one cell and is subject to line breaking like any character.
        DrawGlyph(m_typingWindow, std::string_view(text).substr(i, 2));
        w->penX += s.glyphWidth + w->charGap;
        w->column = int8_t(w->column + 1);
        ApplyLineBreaking(*w);
        return Step::Next;
    }
    if (t == 'n') {
        BreakLine(*w);
        return Step::Next;
    }
    if (replay) {
        // Drawing a page again passes over the waits and the voices.
        if (t == 'c')
            while (s.readPos < text.size() && IsVoiceChar(text[s.readPos])) ++s.readPos;
        return Step::Next;
    }
    switch (t) {
        case 'c': {
            const size_t start = s.readPos;
            // A name is read up to 16 characters. Those beyond it are skipped one by one as stray
            // single bytes in later calls.
            while (s.readPos < text.size() && IsVoiceChar(text[s.readPos]) &&
                   s.readPos - start < 16)
                ++s.readPos;
            // While skipping, or at speed level 4, the name is consumed but no voice is asked for.
            if ((mode == kAdvanceNormal || mode == kAdvanceFinishPage) && s.speedLevel < 4) {
                const auto file = m_host.VoiceTag(text.substr(start, s.readPos - start));
                // If the host returns no file, the statement ends here and the text after the tag
                // is not typed.
                if (!file) {
                    m_frame.waitState = kWaitNone;
                    m_host.SetCurrentOperation(0);
                    m_frame.statementKind = kStatementNone;
                    EndStatement();
                    return Step::Stop;
                }
                // TextStatement added its entry before typing began, so the newest entry is the
                // one this voice belongs to.
                if (!s.backlog.empty()) s.backlog.back().voice = file->substr(0, 31);
            }
            return Step::Next;
        }
        case 'f':
            // While skipping, the statement turns straight into a page turn. The page's text need
            // not be kept then, because PageTurn clears it.
            if (skipping) {
                m_host.SetCurrentOperation(kStatementPageTurn);
                m_frame.statementKind = kStatementPageTurn;
            } else {
                m_host.PlacePageIcon(m_typingWindow, w->penX, w->penY);
                m_frame.waitState = kWaitPageClick;
                if (m_host.PlayMode() == 0) m_host.SetSaveLoadEnabled(true);
                AppendShown(false);
            }
            EndStatement();
            return Step::Stop;
        case 'p':
            // The click wait holds at normal typing and with the skip keys off; finishing the page
            // or skipping runs over it.
            if (mode != kAdvanceOff && mode != kAdvanceNormal) return Step::Next;
            m_host.PlaceClickIcon(m_typingWindow, w->penX, w->penY);
            m_frame.waitState = kWaitLineClick;
            AppendShown(false);
            // EndStatement is not called here: m_finished must stay false so that TypeText goes on
            // with the rest once the wait is over.
            m_frame.stepFlag = 0;
            return Step::Stop;
        case 'i':
            // A capital "I" ended the scan in TextStatement too, but it does not continue the
            // statement: typing runs on to the ordinary end.
            if (tag != 'i') return Step::Next;
            AppendShown(false);
            // No click is waited for. The next TextStatement starts again at the text origin and
            // redraws the label if there is one.
            s.continueFlag = true;
            m_frame.waitState = kWaitNone;
            m_host.SetCurrentOperation(0);
            m_frame.statementKind = kStatementNone;
            EndStatement();
            return Step::Stop;
        default:
            return Step::Next;
    }
}

// Meant to be called again and again: at normal pace a call types at most one unit, otherwise it
// runs on until HandleChar stops. During a click, page or backlog wait it returns without touching
// anything.
void CMessageText::TypeText() {
    if (m_finished || m_frame.statementKind != kStatementText) return;
    const uint32_t ws = m_frame.waitState;
    if (ws == kWaitLineClick || ws == kWaitPageClick || ws == kWaitBacklog) return;
    TextWindow* w = m_host.Window(m_typingWindow);
    if (!w) return;
    if (w->state == kWindowHidden) m_host.DrawWindow(m_typingWindow);

    TextState& s = m_state;
    const uint32_t now = m_clock.NowMs();
    const int mode = m_frame.textAdvanceMode;
    // Typing is paced by the speed level; with the skip keys switched off ("skipdisable") it is
    // paced the same way, only never finished at once.
    if (mode == kAdvanceNormal || mode == kAdvanceOff) {
        // Milliseconds between units for speed levels 0, 1 and 2; a negative level counts as 0.
        // Level 3 finishes the page in one go, and level 4 goes on with no pause.
        static constexpr uint32_t kPause[] = {90, 45, 16};
        if (s.speedLevel == 3 && mode == kAdvanceNormal) {
            m_frame.textAdvanceMode = kAdvanceFinishPage;
        } else if (s.speedLevel < 3) {
            // The unsigned difference stays right when the clock wraps. The first unit after a
            // reset has no earlier time to wait for.
            if (m_hasLastChar && now - m_lastCharTime < kPause[std::max(0, s.speedLevel)]) return;
        }
    }
    m_lastCharTime = now;
    m_hasLastChar = true;

    for (;;) {
        // The mode is read anew on each pass, since the stop below and HandleChar may both change
        // it.
        const int m = m_frame.textAdvanceMode;
        if ((m == kAdvanceSkipCtrl || m == kAdvanceSkipToChoice) && m_host.SkipReadOnly() &&
            !m_lineWasRead) {
            // Skipping stops at text not read before.
            if (m == kAdvanceSkipToChoice) m_host.StopSkipToChoice();
            m_frame.textAdvanceMode = kAdvanceNormal;
        }
        if (HandleChar(false) != Step::Next) break;
        // Back at a paced mode, the rest is left to later calls. This also ends a skip that has
        // just met unread text, after one unit.
        const int after = m_frame.textAdvanceMode;
        if (after == kAdvanceNormal || after == kAdvanceOff) break;
    }
    // The changed area is shown once for the whole run and not after each character.
    FlushChanged();
}

// Empties the current window and the page's text and ends the statement, so the scenario can go
// on. The speaker's name is kept, unlike in ClearPage.
void CMessageText::PageTurn() {
    TextState& s = m_state;
    if (TextWindow* w = Current()) {
        w->penX = w->originX;
        w->penY = w->originY;
        ClearWindowPage(m_host.CurrentWindowIndex());
    }
    m_host.RedrawWholeScreen();
    m_host.SetCurrentOperation(0);
    m_frame.statementKind = kStatementNone;
    s.currentText.clear();
    s.readPos = s.pageMark = 0;
    m_frame.stepFlag = 0;
    // A backlog wait outlives the page turn; any other wait ends with it.
    if (m_frame.waitState != kWaitBacklog) m_frame.waitState = kWaitNone;
}

// Clears the page and sets the pen, row and column back to the start, but leaves the wait state
// and the current operation to the caller.
void CMessageText::ClearPage() {
    TextState& s = m_state;
    if (TextWindow* w = Current()) {
        w->penX = w->originX;
        w->penY = w->originY;
        w->row = w->column = 0;
        ClearWindowPage(m_host.CurrentWindowIndex());
    }
    EndPageWait();
    m_frame.stepFlag = 0;
    s.nameLabel.clear();
}

void CMessageText::ClearWindowPage(int window) {
    // The plate stands partly above the window, where clearing the window does not reach.
    if (m_state.nameShown) m_host.HideNamePlate(window);
    // The next label on the page sees this and has the plate drawn again.
    m_state.nameShown = false;
    m_host.ClearWindowText(window);
}

void CMessageText::ForgetPage(int window) {
    // Another window's text is not what the page's text records, so there is nothing to forget.
    if (window != m_host.CurrentWindowIndex()) return;
    TextState& s = m_state;
    s.currentText.clear();
    // The part typed so far drops out of later redraws, while typing still goes on from readPos
    // with the rest.
    s.pageMark = std::min(s.readPos, s.prepared.size());
    if (s.nameShown) m_host.HideNamePlate(window);
    s.nameShown = false;
}

void CMessageText::ResetForScenario() {
    TextState& s = m_state;
    s.nameLabel.clear();
    s.nameShown = false;
    s.bracketDepth = 0;
    s.continueFlag = false;
    s.currentText.clear();
    s.prepared.clear();
    s.readPos = s.pageMark = 0;
    s.pageChars = 0;
    // With this flag and no typing window, TypeText stays idle until the new scenario brings a
    // text. The backlog is not touched.
    m_finished = true;
    m_typingWindow = -1;
    m_hasLastChar = false;
}

void CMessageText::EndPageWait() {
    m_state.currentText.clear();
    // The prepared text itself stays, but with both positions at 0 a redraw finds nothing typed.
    m_state.readPos = m_state.pageMark = 0;
}

void CMessageText::FinishChoice(std::string_view choiceText) {
    TextState& s = m_state;
    // Two bytes are kept free for the "\f", so that with it the text is just as long as
    // CaptureBacklog accepts and the tag is not cut off.
    std::string page(choiceText.substr(0, kTextBufferBytes - 3));
    if (m_host.PlayMode() == 2) page += "\\f";
    CaptureBacklog(page);
    s.continueFlag = false;
    ClearPage();
}

void CMessageText::DrawText(int x, int y, std::string_view ch, COLORREF colour) {
    const CBuffer& front = m_host.FrontScreen();
    // The font code takes its colour from the screen font, so it is swapped for this one character
    // and put back after.
    const COLORREF keep = m_screen.textColour;
    m_screen.textColour = colour;
    if (m_state.antiAlias)
        m_font.DrawScreenGlyph(m_screen, front, ch, x, y);
    else
        m_font.DrawPlain(m_screen, front, ch, x, y);
    m_screen.textColour = keep;
    // The width is the padded row of the mask, the widest that the anti-aliased path writes.
    AddChanged(x, y, m_font.RowWidth(), m_state.fontSize);
}

void CMessageText::DrawShadowedText(int x, int y, std::string_view ch, COLORREF colour) {
    const uint32_t shadow = m_state.shadowWord;
    // The shadow is drawn first so that the text lies over it. The word 0x02808080 means two
    // pixels right and down; a top byte of 0 means no shadow.
    if (const int offset = int(shadow >> 24))
        DrawText(x + offset, y + offset, ch, shadow & 0xFFFFFF);
    DrawText(x, y, ch, colour);
}

void CMessageText::DrawGlyph(int window, std::string_view ch) {
    TextWindow* w = WindowAt(window);
    if (!w || ch.size() < 2) return;
    const TextState& s = m_state;
    // The pen is relative to the window, the drawing to the screen.
    const int x = w->x + w->penX, y = w->y + w->penY;
    COLORREF colour = s.textColour;
    // An override, used for the marked backlog entry, wins over the colour for read text. That
    // colour is held back while a choice is shown.
    if (m_colourOverride)
        colour = *m_colourOverride;
    else if (!m_host.ChoiceShown() && m_host.ReadColouring() && m_lineWasRead)
        colour = kReadTextColour;
    DrawShadowedText(x, y, ch, colour);
    // The bounds are gathered for DrawBacklogPage, which keeps them as the place of the entry.
    m_glyphBounds.Add(x, y, x, y, m_font.CellWidth(), s.fontSize);
}

void CMessageText::DrawNameLabel(int window, std::string_view name) {
    TextWindow* w = WindowAt(window);
    if (!w) return;
    // The label has its fixed place at the text origin, so the pen is borrowed for it and put back
    // for the caller.
    const int keepX = w->penX, keepY = w->penY;
    w->penX = w->originX;
    w->penY = w->originY;
    // The plate comes with the page's first label; the name cell goes under every label, so a
    // new name never shows over the last one.
    if (window != kBacklogWindow && !m_state.nameShown) {
        m_state.nameShown = true;
        AddChanged(m_host.DrawNamePlate(window));
    }
    AddChanged(m_host.DrawNameCell(window, w->x + w->originX, w->y + w->originY));
    DrawLabelAtPen(window, name);
    w->penX = keepX;
    w->penY = keepY;
}

void CMessageText::DrawLabelAtPen(int window, std::string_view name) {
    TextWindow* w = WindowAt(window);
    // Single bytes in a name are passed over without taking a cell.
    for (size_t i = 0; w && i + 1 < name.size();) {
        if (IsLead(static_cast<unsigned char>(name[i]))) {
            DrawGlyph(window, name.substr(i, 2));
            w->penX += m_state.glyphWidth + w->charGap;
            i += 2;
        } else {
            ++i;
        }
    }
}

void CMessageText::RedrawPage(bool withWindow) {
    TextState& s = m_state;
    TextWindow* w = Current();
    if (!w) return;
    const int index = m_host.CurrentWindowIndex();
    if (withWindow) m_host.DrawWindow(index);
    // What the page shows: the text of the earlier statements, then the part of this one typed
    // so far, laid out from the text origin; the pen stays where the typing left it.
    const int16_t keepX = w->penX, keepY = w->penY;
    const int8_t keepRow = w->row, keepColumn = w->column;
    w->penX = w->originX;
    w->penY = w->originY;
    w->row = w->column = 0;
    const size_t typed = std::min(s.readPos, s.prepared.size());
    // Text before pageMark is already in currentText; starting there keeps it from being drawn
    // twice.
    const size_t from = std::min(s.pageMark, typed);
    Replay(index, s.currentText + s.prepared.substr(from, typed - from));
    // The replay ran the pen through the whole page. Typing goes on from here, so the old position
    // must come back.
    w->penX = keepX, w->penY = keepY, w->row = keepRow, w->column = keepColumn;
    FlushChanged();
}

void CMessageText::Replay(int window, const std::string& text) {
    TextState& s = m_state;
    TextWindow* w = WindowAt(window);
    if (!w) return;
    // Lays the text out again from the window's text origin with no waits, voices or bookkeeping
    // that outlives it.
    std::string prepared = std::move(s.prepared);
    const size_t readPos = s.readPos;
    const int keepWindow = m_typingWindow, depth = s.bracketDepth;
    const std::string label = s.nameLabel;
    m_typingWindow = window;
    s.prepared = text;
    s.readPos = 0;
    while (HandleChar(true) == Step::Next) {
    }
    s.prepared = std::move(prepared);
    s.readPos = readPos;
    // The brackets and labels in the replayed text changed these two, and the statement being
    // typed still needs its own.
    s.bracketDepth = depth;
    s.nameLabel = label;
    m_typingWindow = keepWindow;
}

// Draws entries from `first` until one ends with the page tag, and returns the index of the last
// one drawn. If `first` is past the end or there is no backlog window, it returns the number of
// entries and draws nothing.
size_t CMessageText::DrawBacklogPage(size_t first, int hovered) {
    TextState& s = m_state;
    TextWindow* w = m_host.BacklogWindow();
    if (!w || first >= s.backlog.size()) return s.backlog.size();
    w->penX = w->originX;
    w->penY = w->originY;
    w->row = w->column = 0;
    const bool keepRead = m_lineWasRead;
    // Backlog text would otherwise take the read colour whenever the line now being typed had been
    // read.
    m_lineWasRead = false;
    size_t i = first;
    for (; i < s.backlog.size(); ++i) {
        BacklogEntry& e = s.backlog[i];
        // Only an entry with a voice is marked under the pointer.
        const bool mark = int(i) == hovered && !e.voice.empty();
        if (mark) m_colourOverride = kBacklogMarkColour;
        // Emptied for each entry, so that its place covers its own characters alone.
        m_glyphBounds.Reset();
        Replay(kBacklogWindow, e.text);
        m_colourOverride.reset();
        e.place = m_glyphBounds.Source();
        // Each text starts a row of its own, as it did when it was typed.
        if (w->column != 0) BreakLine(*w);
        const std::string_view t = e.text;
        if (t.size() >= 2 && t[t.size() - 2] == '\\' && AsciiLower(t.back()) == 'f') break;
    }
    m_lineWasRead = keepRead;
    FlushChanged();
    // When the loop runs out without a page tag, i is one past the last entry and is brought back
    // to it.
    return std::min(i, s.backlog.size() - 1);
}

void CMessageText::FlushChanged() {
    // Nothing was drawn since the last call, so there is nothing to show.
    if (!m_changed.Valid()) return;
    const Rect r = m_changed.Source();
    m_changed.Reset();
    m_host.ShowRect(r.x, r.y, r.width, r.height);
}

bool CMessageText::CurrentWindow(ChoiceMetrics& m) {
    TextWindow* w = Current();
    // On false the metrics are left as the caller had them.
    if (!w) return false;
    m.glyphWidth = m_state.glyphWidth;
    m.pitch = w->charGap;
    m.charsPerRow = w->charsPerLine;
    m.glyphHeight = m_state.fontSize;
    m.lineSpacing = w->lineGap;
    // Choice records are relative to the window, as its text is.
    m.textX = w->penX;
    m.textY = w->penY;
    return true;
}

void CMessageText::ShowIfHidden() {
    if (TextWindow* w = Current(); w && w->state != kWindowShown)
        m_host.DrawWindow(m_host.CurrentWindowIndex());
}

void CMessageText::DrawChoice(const ChoiceRecord& r, bool highlighted) {
    TextState& s = m_state;
    TextWindow* w = Current();
    if (!w) return;
    const int x0 = w->x + r.x, y = w->y + r.y;
    // The cell must go down before the text, which would be covered by it otherwise.
    if (highlighted) {
        m_host.DrawChoiceCell(x0, y, r.width, r.height);
        AddChanged(x0, y, r.width, r.height);
    }
    const COLORREF colour = highlighted ? s.textColour : kChoiceColour;
    int x = x0;
    for (size_t i = 0; i + 1 < r.text.size();) {
        if (IsLead(static_cast<unsigned char>(r.text[i]))) {
            DrawShadowedText(x, y, r.text.substr(i, 2), colour);
            x += s.glyphWidth + w->charGap;
            i += 2;
        } else {
            ++i;
        }
    }
}

void CMessageText::DrawChoices(const ChoiceTable& table) {
    // The count is held within the record array before it is used as a loop bound.
    const int count = std::clamp(table.count, 0, kMaxChoices);
    for (int i = 0; i < count; ++i) DrawChoice(table.records[i], i == table.highlighted);
    FlushChanged();
}

void CMessageText::RedrawChoice(const ChoiceTable& table, int index) {
    TextWindow* w = Current();
    if (!w || index < 0 || index >= std::clamp(table.count, 0, kMaxChoices)) return;
    const ChoiceRecord& r = table.records[index];
    // The old text and highlight are taken away first; drawing over them would leave the cell
    // behind when a choice loses its highlight.
    m_host.RestoreArea(w->x + r.x, w->y + r.y, r.width, r.height);
    AddChanged(w->x + r.x, w->y + r.y, r.width, r.height);
    DrawChoice(r, index == table.highlighted);
    FlushChanged();
}

}  // namespace qor
