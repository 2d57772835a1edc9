// Message text: the window selection, preparing a text line, typing it frame by frame into the
// current message window with Japanese line breaking, the page and click waits, auto advance, the
// read-text colour, the choices' texts and the backlog capture.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/geometry.h"
#include "graphics/draw_rect.h"
#include "persistence/save_file.h"
#include "platform/clock.h"
#include "platform/trace.h"
#include "scene/scene_tables.h"
#include "script/choices.h"
#include "script/frame_control.h"
#include "text/anti_font.h"

namespace qor {

// What the text display needs from the script, the scene and the sound layer; the engine wiring
// implements it over the real subsystems, tests over fakes.
class ITextHost {
  public:
    virtual ~ITextHost() = default;

    // Script
    // A string variable: the running context's variables first, then the script's.
    virtual std::optional<std::string> StringVariable(std::string_view name) = 0;
    // An integer variable, from the context's variables first when contextFirst, else only the
    // script's.
    virtual std::optional<int32_t> IntVariable(std::string_view name, bool contextFirst) = 0;
    virtual bool NextLineEmpty() = 0;
    // Whether the current line had been read before this showing; then records it as read.
    virtual bool CurrentLineRead() = 0;
    virtual void MarkCurrentLineRead() = 0;
    virtual int PlayMode() = 0;
    virtual void SetSaveLoadEnabled(bool enabled) = 0;
    // Entry 0 of the operation queue (the current statement kind); 0 removes it.
    virtual void SetCurrentOperation(int kind) = 0;
    // Read text in its own colour (the script's "readal" switch, kept in saved games).
    virtual bool ReadColouring() = 0;
    // Player settings: skip only read text; the auto-advance waits.
    virtual bool SkipReadOnly() = 0;
    virtual void StopSkipToChoice() = 0;  // the menu command that switches mode 8 off
    struct AutoWaits {
        int perCharMs = 0, clickWaitS = 0, minWaitS = 0;
    };
    virtual AutoWaits AutoAdvanceWaits() = 0;

    // Scene
    virtual int WindowCount() = 0;
    virtual TextWindow* Window(int index) = 0;  // null when there is no such window
    // The current message window: -1 when none is selected (the scene's table keeps it).
    virtual int CurrentWindowIndex() = 0;
    virtual void SetCurrentWindowIndex(int index) = 0;
    // The full-screen window the backlog pages are drawn into.
    virtual TextWindow* BacklogWindow() = 0;
    // Shows the window (state 1) and draws it without text.
    virtual void DrawWindow(int index) = 0;
    // Clears the window's text area to its look without text.
    virtual void ClearWindowText(int index) = 0;
    virtual void PlaceClickIcon(int index, int x, int y) = 0;
    virtual void PlacePageIcon(int index, int x, int y) = 0;
    virtual void RedrawWholeScreen() = 0;
    virtual bool ChoiceShown() = 0;
    // Puts back the picture under a rectangle of the front screen.
    virtual void RestoreArea(int x, int y, int width, int height) = 0;
    // Draws the message cell picture over the highlighted choice's rectangle; nothing when the
    // game has no cell picture.
    virtual void DrawChoiceCell(int x, int y, int width, int height) = 0;
    // Draws the name cell picture with its top-left at (x, y), inside the window. Both draws
    // answer the rectangle of the front screen they drew into (empty: nothing was drawn).
    virtual Rect DrawNameCell(int window, int x, int y) = 0;
    // Draws the name plate over the window (its area put back first), or takes it away.
    virtual Rect DrawNamePlate(int window) = 0;
    virtual void HideNamePlate(int window) = 0;
    virtual const CBuffer& FrontScreen() = 0;
    // Presents a changed rectangle of the front screen (the wiring uses a CUBitBlt).
    virtual void ShowRect(int x, int y, int width, int height) = 0;

    // Sound: the voice of a voice tag, the "cv" prefix followed by the name, played on the voice
    // channel. Nullopt when no prefix was ever set: "cvコマンドが未使用です。" was shown.
    virtual std::optional<std::string> VoiceTag(std::string_view name) = 0;

    // A message box with the caption "デバッグ"; Shift-JIS.
    virtual void DebugMessage(std::string_view textSjis) = 0;
};

// The read-text colour: red 0xA0, green 0xE2, blue 0xD0.
inline constexpr COLORREF kReadTextColour = 13689504;
inline constexpr COLORREF kChoiceColour = 0xC0C0C0;
// The voiced backlog entry under the cursor: a warm yellow, so it reads as "click to hear".
inline constexpr COLORREF kBacklogMarkColour = 0x60E0FF;
inline constexpr size_t kTextBufferBytes = 65536;

struct BacklogEntry {
    Rect place;  // on the backlog page
    int32_t playMode = 0;
    std::string voice;  // the voice file last started for this text, at most 31 bytes
    std::string text;   // the prepared text
};

// The text settings (with the player's defaults) and the display state the other subsystems read.
struct TextState {
    int glyphWidth = 0;  // the width of a full-width glyph: the renderer's cell width
    int fontSize = 20;   // the height of a row
    COLORREF textColour = 0xFFFFFF;
    uint32_t shadowWord = 0;  // top byte: the shadow offset in pixels; low three: its colour
    bool antiAlias = true;
    int speedLevel = 3;  // 0..4: slow, normal, fast, a page at once, a page per click
    // Shift-JIS, as chosen in the font menu: "ＭＳ ゴシック".
    std::string faceName = "\x82\x6C\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4E";

    std::string nameLabel;
    bool nameShown = false;  // a name label is drawn on the page: the window shows its plate
    int bracketDepth = 0;
    std::string currentText;  // the text shown on the current page, at most 65,535 bytes
    std::string prepared;     // the prepared text of the statement being typed
    size_t readPos = 0, pageMark = 0;
    int pageChars = 0;
    uint32_t autoDeadline = 0;
    bool continueFlag = false;

    std::vector<BacklogEntry> backlog;
    uint32_t backlogCounter = 0;  // the running number the entries are keyed by
};

class CMessageText : public IChoiceWindow {
  public:
    CMessageText(ITextHost& host, FrameControl& frame, platform::IClock& clock,
                 platform::Trace& trace, CAntiFont& font, ScreenFont& screen);

    TextState& State() { return m_state; }
    const TextState& State() const { return m_state; }

    // A line beginning with ">".
    void SelectWindow(std::string_view line);
    // A text statement: prepares the text and starts typing it.
    void TextStatement(std::string_view line);
    // An empty line.
    void EmptyStatement();
    // Called once per frame while a text is typed.
    void TypeText();
    // The page turn of statement kinds 1 and 2.
    void PageTurn();
    // The player's click on a page wait: the window's text and counters back to the start, the
    // page text and read positions emptied, the name label cleared; the step flag is cleared.
    void ClearPage();
    // The page's bookkeeping once it is done with: its text and read positions emptied.
    void EndPageWait();
    // A choice was taken: its text goes to the backlog (closing a page in play mode 2), the
    // continue flag is cleared and the window starts a fresh page.
    void FinishChoice(std::string_view choiceText);
    // Auto advance at a click wait: true when the page should advance now (a new deadline is
    // then set). `voicePlaying` and `advanceAtVoiceEnd` come from the sound layer and settings.
    bool AutoAdvanceDue(bool voicePlaying, bool advanceAtVoiceEnd);

    // The scenario starts afresh: nothing is being typed, no label, no page text, no continue.
    void ResetForScenario();
    // Window `window` was cleared by the script: when it is the current one, its page text and
    // name plate are dropped, so that no redraw shows them again.
    void ForgetPage(int window);

    // ---- Saved games ----
    // The page text, the prepared text with its read position, the continue flag and the voice of
    // the newest backlog entry into their records.
    void Save(SaveFile& save) const;
    // The saved page back: the texts, the continue flag, a backlog holding only this page, the
    // auto-advance deadline; nothing is drawn.
    void Restore(const SaveFile& save);
    // The current window shown and drawn with the restored page text, the pen left after it as
    // typing had left it.
    void RestorePage();

    // The command "fnt".
    void Fnt(int size, COLORREF colour, int shadowOffset, COLORREF shadowColour);
    // The command "clrbacklog".
    void ClearBacklog();
    void CaptureBacklog(std::string_view text);

    // Draws one character or "@" tag at the window's pen, with shadow and colour.
    void DrawGlyph(int window, std::string_view ch);
    void DrawNameLabel(int window, std::string_view name);
    // Draws the current page's text again at once, after drawing the window without text when
    // asked to.
    void RedrawPage(bool withWindow);
    // Draws the backlog page that begins at entry `first` into the backlog window, marking the
    // voiced entry `hovered` (-1: none), and stores every entry's place on the page. Returns the
    // index of the entry that closes the page (the last entry when none does).
    size_t DrawBacklogPage(size_t first, int hovered);

    // IChoiceWindow
    bool CurrentWindow(ChoiceMetrics& metrics) override;
    void ShowIfHidden() override;
    void DrawChoices(const ChoiceTable& table) override;
    void RedrawChoice(const ChoiceTable& table, int index) override;

  private:
    enum class Step { Next, Stop };
    Step HandleChar(bool replay);
    void BreakLine(TextWindow& w);
    void ApplyLineBreaking(TextWindow& w);
    void AppendShown(bool withNewline);
    bool AppendBounded(std::string& to, std::string_view what);
    void EndStatement();
    void SetDeadline();
    void DrawText(int x, int y, std::string_view ch, COLORREF colour);
    // The shadow at the shadow offset (none for offset 0), then the character in `colour`.
    void DrawShadowedText(int x, int y, std::string_view ch, COLORREF colour);
    void AddChanged(int x, int y, int w, int h) { m_changed.Add(x, y, x, y, w, h); }
    void AddChanged(const Rect& a) {
        if (!a.Empty()) AddChanged(a.x, a.y, a.width, a.height);
    }
    // The page is cleared: its name label (and the plate) go with it.
    void ClearWindowPage(int window);
    void FlushChanged();
    TextWindow* Current();
    TextWindow* WindowAt(int index);
    void DrawLabelAtPen(int window, std::string_view name);
    void Replay(int window, const std::string& text);
    void DrawChoice(const ChoiceRecord& r, bool highlighted);
    static constexpr int kBacklogWindow = -2;

    ITextHost& m_host;
    FrameControl& m_frame;
    platform::IClock& m_clock;
    platform::Trace& m_trace;
    CAntiFont& m_font;
    ScreenFont& m_screen;
    TextState m_state;

    int m_typingWindow = -1;
    bool m_lineWasRead = false;
    bool m_finished = true;
    uint32_t m_lastCharTime = 0;
    bool m_hasLastChar = false;
    CDrawRect m_changed;      // what this pass drew, shown as one rectangle
    CDrawRect m_glyphBounds;  // the cells drawn since the last reset
    std::optional<COLORREF> m_colourOverride;
};

}  // namespace qor
