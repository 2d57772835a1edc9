// A platform for graphics tests: a window picture that records what is shown, scripted display
// modes, and message boxes kept for inspection.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "graphics/buffer.h"
#include "platform/platform.h"
#include "platform/text_codec.h"

namespace qor::test {

// Stands in for the window, the message boxes and the platform that owns them, so graphics code
// can run with no real display. Copies go into a plain 800 by 600 pixel array and are also logged
// as rectangles, while tests set the scripted modes and refusals directly and read the counters
// back. TestPlatform hands the recorders to its base and keeps bare pointers to them for the
// tests. MakeImage supplies source pictures computed from their coordinates.
class RecordingVideo final : public platform::IVideo {
  public:
    struct Shown {
        Rect source;
        int wx, wy;
    };
    std::vector<uint32_t> window = std::vector<uint32_t>(800 * 600, 0);
    // One entry per copy in call order, including a copy that is then rejected for leaving the
    // window.
    std::vector<Shown> shown;
    int frames = 0;
    bool scaled = false;
    Rect fit;
    std::vector<platform::DisplayModeInfo> modes;
    std::vector<std::pair<int, int>> refused;  // sizes a test change refuses
    // Holds only real changes; a test-only change leaves no trace here.
    std::vector<std::pair<int, int>> changes;
    int restores = 0;

    bool CreateMainWindow(std::string_view, int, int) override { return true; }
    void DestroyMainWindow() override {}
    bool HasWindow() const override { return true; }
    void SetTitle(std::string_view) override {}
    void Show(bool) override {}
    bool IsVisible() const override { return true; }
    void Raise() override {}
    void MoveWindow(int, int) override {}
    Rect WindowRect() const override { return {0, 0, 800, 600}; }
    bool IsActive() const override { return true; }
    Rect DesktopSize() const override { return {0, 0, 1920, 1080}; }
    int DesktopBitsPerPixel() const override { return 32; }
    // The source position doubles as the window position, and the copy is logged like any other.
    void PresentRect(const uint32_t* p, int pitch, Rect r) override {
        ShowRect(p, pitch, r, r.x, r.y);
    }
    // The pitch counts pixels here, not bytes, because it is added to a uint32_t pointer. Only the
    // window side is checked; the caller must keep the source rectangle inside its picture.
    void ShowRect(const uint32_t* p, int pitch, Rect s, int wx, int wy) override {
        shown.push_back({s, wx, wy});
        // Out-of-window copies are a fault of the caller: fail loudly instead of writing.
        if (wx < 0 || wy < 0 || wx + s.width > 800 || wy + s.height > 600 || s.Empty()) {
            ADD_FAILURE() << "copy outside the window";
            return;
        }
        // Copies row by row, since source and window may have different row lengths. For s = {10,
        // 20, 5, 6} at (30, 40), the first row goes from source row 20, column 10 to window index
        // 40 * 800 + 30 = 32030, 20 bytes long.
        for (int y = 0; y < s.height; ++y)
            std::memcpy(&window[(wy + y) * 800 + wx], p + (s.y + y) * pitch + s.x, s.width * 4);
    }
    void PresentFrame() override { ++frames; }
    void SetScaledPresentation(bool on, Rect f) override {
        scaled = on;
        fit = f;
    }
    const uint32_t* WindowPicture() const override { return window.data(); }
    std::vector<platform::DisplayModeInfo> DisplayModes() const override { return modes; }
    bool ChangeDisplayMode(int w, int h, bool testOnly) override {
        // Refused sizes fail for test and real changes alike, before anything is recorded.
        for (auto& r : refused)
            if (r.first == w && r.second == h) return false;
        if (!testOnly) changes.push_back({w, h});
        return true;
    }
    void RestoreDisplayMode() override { ++restores; }
    void SetFullScreen(bool) override {}
    void Minimise() override {}
    void Restore() override {}
    bool IsMinimised() const override { return false; }
    void SetMenuBar(const platform::MenuBar&) override {}
    void PlaceMenuBar(platform::MenuBarPlace) override {}
    int MenuBarHeight() const override { return 0; }
    void RunDialog(platform::Dialog&, platform::IDialogHandler&) override {}
    void WarpCursor(int, int) override {}
    void StartTextInput(Rect) override {}
    void StopTextInput() override {}
    void PumpEvents(platform::InputState&, platform::MessageQueue&) override {}
    void WaitForEvent(uint32_t) override {}
};

class RecordingBoxes final : public platform::IMessageBoxes {
  public:
    std::vector<std::string> shown;  // "caption|text" in UTF-8
    // Answers Ok whatever buttons were offered, so code that asks a question takes its Ok branch.
    // The buttons and the icon are not kept.
    platform::BoxAnswer Show(std::string_view caption, std::string_view text, platform::BoxButtons,
                             platform::BoxIcon) override {
        // Both strings arrive in Shift-JIS and are converted, so tests can compare them with UTF-8
        // literals.
        shown.push_back(platform::SjisToUtf8(caption) + "|" + platform::SjisToUtf8(text));
        return platform::BoxAnswer::Ok;
    }
};

class TestPlatform final : public platform::Platform {
  public:
    TestPlatform() : Platform(platform::RunOptions{}) {
        m_clock = std::make_unique<platform::VirtualClock>();
        // The trace takes a reference to the clock, so the clock has to be created first.
        m_trace = std::make_unique<platform::Trace>(*m_clock, "");
        auto v = std::make_unique<RecordingVideo>();
        // The pointer is taken before ownership moves to the base, as v is null afterwards. It is
        // valid only while this platform keeps the object.
        videoRec = v.get();
        m_video = std::move(v);
        auto b = std::make_unique<RecordingBoxes>();
        boxesRec = b.get();
        m_boxes = std::move(b);
    }
    RecordingVideo* videoRec;
    RecordingBoxes* boxesRec;
};

// A heap image filled from a function of (x, y).
template <class F>
CBuffer MakeImage(int w, int h, const int* flag, F pixel) {
    CBuffer b;
    b.Create(w, h, flag);
    // The function is called once per pixel, row by row from the top, and its result is stored
    // unchanged.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) *b.Pixel(x, y) = pixel(x, y);
    return b;
}

}  // namespace qor::test
