// A message-text fixture: a fake host with one window table, the box rasteriser and the virtual
// clock, and helpers that type a statement frame by frame and report where each glyph went.
#pragma once

#include <gtest/gtest.h>

#include <map>

#include "platform/text_codec.h"
#include "text/box_rasteriser.h"
#include "text/message_text.h"

namespace qor::testing {

// Stands in for the game around the message text, so a test can run CMessageText alone and see
// what it asked for. A test sets plain public fields, the ITextHost overrides answer from them,
// and calls that would draw or show something append strings or rectangles to lists instead.
// TextRig wires this host to one CMessageText, gives the windows a fixed layout and selects window
// 0. Say starts a statement and types it while moving the clock by hand, and Cells turns the shown
// rectangles into columns and rows. The lists grow across statements, so a second Say adds to what
// the first left.
class FakeTextHost final : public ITextHost {
  public:
    std::map<std::string, std::string> strings;
    std::map<std::string, int32_t> contextInts, scriptInts;
    bool nextLineEmpty = false;
    bool lineRead = false;
    int playMode = 1;
    bool skipReadOnly = false;
    bool readColouring = true;
    bool choiceShown = false;
    Rect nameCell, namePlate;  // what DrawNameCell and DrawNamePlate draw
    AutoWaits waits;
    // Window() hands out pointers into this vector, so resize it only before the text code holds
    // one.
    std::vector<TextWindow> windows = std::vector<TextWindow>(2);
    // frontView points into this buffer: keep it declared above that member and don't resize it.
    std::vector<uint32_t> front = std::vector<uint32_t>(800 * 600, 0);

    // What happened.
    std::vector<std::string> messages, voices, events;
    std::vector<Rect> shown;
    int operation = 0, readMarks = 0, skipToChoiceStops = 0;
    // -1 until SetSaveLoadEnabled is first called, then 0 or 1, so a test can tell "never set"
    // from "disabled".
    int saveLoad = -1;

    std::optional<std::string> StringVariable(std::string_view name) override {
        auto it = strings.find(std::string(name));
        if (it == strings.end()) return std::nullopt;
        return it->second;
    }
    // With contextFirst a context value hides a script value of the same name; a name missing
    // there still falls back to scriptInts.
    std::optional<int32_t> IntVariable(std::string_view name, bool contextFirst) override {
        if (contextFirst)
            if (auto it = contextInts.find(std::string(name)); it != contextInts.end())
                return it->second;
        auto it = scriptInts.find(std::string(name));
        if (it == scriptInts.end()) return std::nullopt;
        return it->second;
    }
    int current = -1;
    int CurrentWindowIndex() override { return current; }
    void SetCurrentWindowIndex(int i) override { current = i; }
    bool NextLineEmpty() override { return nextLineEmpty; }
    bool CurrentLineRead() override { return lineRead; }
    void MarkCurrentLineRead() override { ++readMarks; }
    int PlayMode() override { return playMode; }
    void SetSaveLoadEnabled(bool e) override { saveLoad = e; }
    void SetCurrentOperation(int kind) override { operation = kind; }
    bool ReadColouring() override { return readColouring; }
    bool SkipReadOnly() override { return skipReadOnly; }
    void StopSkipToChoice() override { ++skipToChoiceStops; }
    AutoWaits AutoAdvanceWaits() override { return waits; }
    int WindowCount() override { return int(windows.size()); }
    TextWindow* Window(int i) override {
        return i >= 0 && i < int(windows.size()) ? &windows[i] : nullptr;
    }
    TextWindow backlogWindow;
    TextWindow* BacklogWindow() override { return &backlogWindow; }
    // Besides logging, this sets the window's state to 1, so later reads through Window() see the
    // change. The index must be within the table.
    void DrawWindow(int i) override {
        windows[i].state = 1;
        events.push_back("draw window " + std::to_string(i));
    }
    void ClearWindowText(int i) override { events.push_back("clear " + std::to_string(i)); }
    void PlaceClickIcon(int, int x, int y) override {
        events.push_back("click icon " + std::to_string(x) + "," + std::to_string(y));
    }
    void PlacePageIcon(int, int x, int y) override {
        events.push_back("page icon " + std::to_string(x) + "," + std::to_string(y));
    }
    void RedrawWholeScreen() override { events.push_back("redraw screen"); }
    bool ChoiceShown() override { return choiceShown; }
    void RestoreArea(int x, int y, int, int) override {
        events.push_back("restore " + std::to_string(x) + "," + std::to_string(y));
    }
    void DrawChoiceCell(int x, int y, int, int) override {
        events.push_back("cell " + std::to_string(x) + "," + std::to_string(y));
    }
    Rect DrawNameCell(int window, int x, int y) override {
        events.push_back("name cell " + std::to_string(window) + " " + std::to_string(x) + "," +
                         std::to_string(y));
        return nameCell;
    }
    void HideNamePlate(int window) override {
        events.push_back("hide plate " + std::to_string(window));
    }
    Rect DrawNamePlate(int window) override {
        events.push_back("name plate " + std::to_string(window));
        return namePlate;
    }
    // A view over the pixels of front, not a copy: 800 pixels of 4 bytes give the 3200-byte row.
    CBuffer frontView =
        CBuffer::View(reinterpret_cast<uint8_t*>(front.data()), 800, 600, 3200, nullptr);
    const CBuffer& FrontScreen() override { return frontView; }
    void ShowRect(int x, int y, int w, int h) override { shown.push_back({x, y, w, h}); }
    // With "cv" set to "a", the name "01" logs and returns "a01". Without "cv" it logs a message,
    // adds no voice and returns nullopt.
    std::optional<std::string> VoiceTag(std::string_view name) override {
        auto prefix = StringVariable("cv");
        if (!prefix) {
            messages.push_back(Sjis("cvコマンドが未使用です。"));
            return std::nullopt;
        }
        voices.push_back(*prefix + std::string(name));
        return voices.back();
    }
    void DebugMessage(std::string_view t) override { messages.emplace_back(t); }
};

// Window 0 sits at (100, 400) with its text origin at (10, 8): five characters a row, three rows,
// a character gap of 1 and a line gap of 4. The font is 16 high and its cell 17 wide, so a glyph
// takes 18 pixels and a row 20.
struct TextRig {
    static constexpr int kWinX = 100, kWinY = 400, kOriginX = 10, kOriginY = 8;
    static constexpr int kPitchX = 18, kPitchY = 20;

    // Members are built in declaration order, so whatever the constructors of trace, font and text
    // take must stay above them.
    platform::VirtualClock clock{1000};
    platform::Trace trace{clock, ""};
    FrameControl frame;
    FakeTextHost host;
    BoxRasteriser ras;
    RecordingBoxes boxes;
    CAntiFont font{ras, boxes};
    ScreenFont screen;
    CMessageText text{host, frame, clock, trace, font, screen};

    TextRig() {
        font.Init();
        text.State().faceName = "face";
        text.State().speedLevel = 2;  // one glyph per pass, so each pass shows one glyph
        text.Fnt(16, 0xFFFFFF, 0, 0);
        for (TextWindow& w : host.windows) {
            // Both windows get the same place and layout, so a shown rectangle alone doesn't tell
            // which one it came from.
            w.x = kWinX, w.y = kWinY, w.originX = kOriginX, w.originY = kOriginY;
            w.penX = kOriginX, w.penY = kOriginY;
            w.charsPerLine = 5, w.lines = 3, w.charGap = 1, w.lineGap = 4;
        }
        host.current = 0;
    }

    bool Typing() const {
        return frame.statementKind == kStatementText && frame.waitState == kWaitTyping;
    }
    // Types frame by frame (1 ms apart) until the statement stops typing.
    void TypeAll(int maxFrames = 5000) {
        // At 1 ms a pass the default cap is 5 s of virtual time. Reaching it ends the loop quietly
        // with Typing() still true, so a test that needs the end must check that.
        for (int i = 0; i < maxFrames && Typing(); ++i) {
            text.TypeText();
            clock.Advance(1);
        }
    }
    void Say(std::string_view utf8Line) {
        text.TextStatement(Sjis(utf8Line));
        TypeAll();
    }
    // Column and row of every glyph shown so far, from the presented rectangles.
    std::vector<std::pair<int, int>> Cells() const {
        // A rectangle at (146, 428) gives column (146 - 100 - 10) / 18 = 2 and row (428 - 400 - 8)
        // / 20 = 1. Division drops the remainder, so a glyph set a few pixels into its cell still
        // counts there. Each ShowRect call yields one entry; clear host.shown to count afresh.
        std::vector<std::pair<int, int>> cells;
        for (auto& r : host.shown)
            cells.emplace_back((r.x - kWinX - kOriginX) / kPitchX,
                               (r.y - kWinY - kOriginY) / kPitchY);
        return cells;
    }
};

// GoogleTest builds a new fixture for each test, so clock, host lists and text state start fresh.
struct TextFixture : ::testing::Test, TextRig {};

}  // namespace qor::testing
