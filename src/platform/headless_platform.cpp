// The headless platform: virtual clock, no window, input from the input script, message boxes
// answered by a policy and recorded in the trace, the front picture kept for shots.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/files.h"
#include "platform/input_script.h"
#include "platform/platform.h"
#include "platform/recorded_boxes.h"
#include "platform/shots.h"
#include "platform/text_codec.h"

namespace qor::platform {

namespace {

// Runs the program without a screen, with scripted input and a picture kept in memory.
// CreateHeadlessPlatform reads the input script into a list of events, and the platform object
// then builds clock, audio, trace, file opener, video and message boxes in order of dependence.
// The frame loop drives it all through PumpEvents, which compares the clock with the script,
// changes the input state or posts messages, and then writes the shots that are due. Presented
// pictures land in one 800x600 buffer, the source of those shots. The clock is shared by sound,
// trace and video, so their times agree.
constexpr int kWidth = 800, kHeight = 600;
// How long a scripted press stays down: long enough for the frame loop to see it on several
// passes, short enough not to count as a held key.
constexpr uint32_t kPressMs = 40;

// Turns the buttons of a box and the fixed policy into an answer at once, so nothing ever waits
// for a person. Text, caption and icon play no part in the choice.
class HeadlessBoxes final : public IMessageBoxes {
  public:
    explicit HeadlessBoxes(AnswerPolicy policy) : m_policy(policy) {}

    BoxAnswer Show(std::string_view, std::string_view, BoxButtons buttons, BoxIcon) override {
        const bool hasCancel =
            buttons == BoxButtons::OkCancel || buttons == BoxButtons::YesNoCancel;
        const bool hasYesNo = buttons == BoxButtons::YesNo || buttons == BoxButtons::YesNoCancel;
        // The affirmative button, and the fallback when a box lacks what the policy wants: a box
        // with neither Yes/No nor Cancel gives Ok under every policy.
        const BoxAnswer positive = hasYesNo ? BoxAnswer::Yes : BoxAnswer::Ok;
        switch (m_policy) {
            case AnswerPolicy::First:
            case AnswerPolicy::Yes:
                return positive;
            case AnswerPolicy::No:
                // No falls back to the nearest refusal: YesNo gives No, OkCancel gives Cancel, and
                // a plain Ok box can only give Ok.
                return hasYesNo ? BoxAnswer::No : hasCancel ? BoxAnswer::Cancel : positive;
            case AnswerPolicy::Cancel:
                // The mirror of the case above: YesNoCancel gives Cancel, but YesNo, having no
                // such button, gives No.
                return hasCancel ? BoxAnswer::Cancel : hasYesNo ? BoxAnswer::No : positive;
        }
        return positive;
    }

  private:
    AnswerPolicy m_policy;
};

// Holds the window as a few flags and a pixel buffer, and plays the script. Script events do not
// act on the window themselves: they change the InputState or post to the queue passed to
// PumpEvents, and the program reacts to those.
class HeadlessVideo final : public IVideo {
  public:
    HeadlessVideo(IClock& clock, std::vector<InputEvent> events, std::vector<Shot> shots)
        : m_clock(clock),
          m_events(std::move(events)),
          m_shots(std::move(shots)),
          m_front(kWidth * kHeight, 0) {}

    // Title and size are ignored; WindowRect reports 800x600 whatever was asked for.
    bool CreateMainWindow(std::string_view, int, int) override {
        m_hasWindow = true;
        return true;
    }
    void DestroyMainWindow() override {
        m_hasWindow = false;
        m_visible = false;
    }
    bool HasWindow() const override { return m_hasWindow; }
    void SetTitle(std::string_view) override {}
    // Without a window the request to show is dropped, not remembered: a window created later
    // starts hidden until Show(true) is called again.
    void Show(bool visible) override { m_visible = visible && m_hasWindow; }
    bool IsVisible() const override { return m_visible; }
    void Raise() override {}
    void MoveWindow(int x, int y) override {
        m_windowX = x;
        m_windowY = y;
    }
    Rect WindowRect() const override { return {m_windowX, m_windowY, kWidth, kHeight}; }
    // Focus is not modelled: an existing window counts as active even while hidden or minimised.
    bool IsActive() const override { return m_hasWindow; }
    Rect DesktopSize() const override { return {0, 0, 1920, 1080}; }
    int DesktopBitsPerPixel() const override { return 32; }

    // The picture is laid out in window coordinates, so the clipped corner serves as both source
    // and destination. A rectangle {-10, 0, 100, 50} becomes {0, 0, 90, 50}, and source and target
    // shift together.
    void PresentRect(const uint32_t* picture, int pitch, Rect r) override {
        const Rect c = r.Intersect({0, 0, kWidth, kHeight});
        ShowRect(picture, pitch, c, c.x, c.y);
    }
    // Unlike PresentRect this does not clip: a rectangle that would leave the window is dropped
    // whole. A width of 100 at wx 750 ends at 850, past 800, so nothing is copied. The pitch
    // counts pixels, not bytes, as it is added to a uint32_t pointer, and s must lie inside the
    // picture, since only the window side is checked.
    void ShowRect(const uint32_t* picture, int pitch, Rect s, int wx, int wy) override {
        if (s.Empty() || wx < 0 || wy < 0 || wx + s.width > kWidth || wy + s.height > kHeight)
            return;
        for (int y = 0; y < s.height; ++y)
            std::memcpy(&m_front[(wy + y) * kWidth + wx],
                        picture + static_cast<size_t>(s.y + y) * pitch + s.x,
                        s.width * sizeof(uint32_t));
    }
    void PresentFrame() override {}
    void SetScaledPresentation(bool, Rect) override {}
    // Points at the live buffer, which is never resized: the address stays good for the life of
    // this object, while the pixels change with the next present.
    const uint32_t* WindowPicture() const override { return m_front.data(); }

    // A plausible monitor: the sizes a desktop lists, with a second depth and refresh rate of
    // some, a portrait one and one below 800x600.
    std::vector<DisplayModeInfo> DisplayModes() const override {
        return {{1920, 1080, 32}, {1280, 1024, 32}, {1280, 1024, 32},
                {800, 600, 16},   {640, 480, 32},   {1024, 768, 32},
                {600, 800, 32},   {800, 600, 32},   {1280, 720, 32}};
    }
    // Succeeds when the size is in the list above, at whatever depth, and changes no state:
    // 800x600 passes, 1600x1200 fails.
    bool ChangeDisplayMode(int w, int h, bool) override {
        for (const DisplayModeInfo& m : DisplayModes())
            if (m.width == w && m.height == h) return true;
        return false;
    }
    void RestoreDisplayMode() override {}
    void SetFullScreen(bool) override {}
    void Minimise() override { m_minimised = true; }
    void Restore() override { m_minimised = false; }
    bool IsMinimised() const override { return m_minimised; }

    // No bar is drawn: its items are only there to be clicked by the input script.
    void SetMenuBar(const MenuBar& bar) override { m_menuBar = bar; }
    void PlaceMenuBar(MenuBarPlace) override {}
    int MenuBarHeight() const override { return 0; }
    // Nobody answers a dialog: it stays open while the messages already queued are handled,
    // then closes as with its close box.
    void RunDialog(Dialog& dialog, IDialogHandler& handler) override {
        // The limit ends the loop even if Idle keeps returning true; a handler that sets done
        // stops it sooner and so avoids the cancel below.
        for (int i = 0; i < kMaxDialogMessages && !dialog.done && handler.Idle(); ++i) {
        }
        if (!dialog.done) handler.OnCancel(dialog);
    }

    // Only noted here, because the InputState is not at hand; the next PumpEvents copies the
    // position into it.
    void WarpCursor(int x, int y) override {
        m_cursorX = x;
        m_cursorY = y;
        m_warped = true;
    }

    void StartTextInput(Rect) override { m_textInput = true; }
    void StopTextInput() override { m_textInput = false; }

    // The requested wait is ignored. Sleeping a single millisecond brings the caller back soon, so
    // a long wait cannot leap over script times.
    void WaitForEvent(uint32_t) override { m_clock.SleepMs(1); }

    // The order matters: warp, releases, new events, shots. A script event with a point overrides
    // a warp made since the last call, and a shot shows the picture last presented, before the
    // program has reacted to the events of this pass.
    void PumpEvents(InputState& input, MessageQueue& queue) override {
        const uint32_t now = m_clock.NowMs();
        if (m_warped) {
            input.cursorX = m_cursorX;
            input.cursorY = m_cursorY;
            m_warped = false;
        }
        // Releases of scripted presses come due first, so a press then a new press works.
        for (auto it = m_releases.begin(); it != m_releases.end();) {
            if (it->ms <= now) {
                if (it->scanCode >= 0)
                    input.keys[it->scanCode] = false;
                else
                    input.buttons[-it->scanCode - 1] = false;
                it = m_releases.erase(it);
            } else {
                ++it;
            }
        }
        // Stops at the first event still in the future, so the events must be sorted by time; one
        // placed behind a later event waits for it. Several that are due are applied in the same
        // pass.
        while (m_next < m_events.size() && m_events[m_next].ms <= now) {
            Apply(m_events[m_next++], input, queue, now);
        }
        WriteDueShots(m_shots, m_front.data(), now);
    }

  private:
    // A key or button to let go at a given clock time. Both share one number: button 0 is stored
    // as -1 and button 1 as -2, and PumpEvents turns them back with -scanCode - 1.
    struct Release {
        uint32_t ms;
        int scanCode;  // >= 0 a key; -1 - button for a mouse button
    };

    void Apply(const InputEvent& ev, InputState& input, MessageQueue& queue, uint32_t now) {
        // The cursor moves before the kind is handled, so a click already finds it at its own
        // point. A Move has nothing further to do.
        if (ev.hasPoint) {
            input.cursorX = ev.x;
            input.cursorY = ev.y;
        }
        using K = InputEvent::Kind;
        switch (ev.kind) {
            case K::Click:
            case K::RightClick: {
                const int button = ev.kind == K::Click ? 0 : 1;
                input.buttons[button] = true;
                // The time counts from this pass, not from the script's time: a click scripted at
                // 100 but applied at 130 is released at 170 or later.
                m_releases.push_back({now + kPressMs, -button - 1});
                break;
            }
            case K::Move:
                break;
            case K::Key:
                Press(input, ev.scanCode);
                m_releases.push_back({now + kPressMs, ev.scanCode});
                break;
            // Schedules no release: the key stays down until a matching Up, which is how a script
            // holds a key or a modifier.
            case K::Down:
                Press(input, ev.scanCode);
                break;
            case K::Up:
                input.keys[ev.scanCode] = false;
                break;
            case K::Wheel: {
                // One notch is 120, packed in the high half as in the Windows message. For -1
                // notch, -120 becomes 65416 as a uint16_t; the unsigned step stops the sign from
                // spreading into the higher bits.
                const uint16_t delta = static_cast<uint16_t>(static_cast<int16_t>(ev.wheel * 120));
                queue.Post({Msg::MouseWheel, static_cast<uintptr_t>(delta) << 16, 0});
                break;
            }
            // Typing reaches a text box only while it has the focus, as with a real input method.
            case K::Text:
                if (m_textInput)
                    input.typed.push_back({0, false, false, Utf8ToSjisDropping(ev.text)});
                break;
            case K::Compose:
                if (m_textInput) input.composition = Utf8ToSjisDropping(ev.text);
                break;
            case K::Menu:
                // As a click on the item: the menu's loop ends, then the command arrives.
                if (FindEnabledItem(m_menuBar, ev.menuId)) {
                    queue.Post({Msg::ExitMenuLoop});
                    queue.Post({Msg::Command, static_cast<uintptr_t>(ev.menuId)});
                } else {
                    std::fprintf(
                        stderr, "qor: menu %d is no item of the menu bar that can be clicked now\n",
                        ev.menuId);
                }
                break;
            case K::Close:
                // Only posts the request; the window remains until DestroyMainWindow is called.
                queue.Post({Msg::Close});
                break;
        }
    }

    // Sets the key state and, while text input is on, also records an entry with the scan code and
    // empty text. Text events do the reverse, with code 0 and the characters. The Ctrl flag comes
    // from the current key state, so Ctrl must be put down before the key it modifies.
    void Press(InputState& input, int scanCode) {
        input.keys[scanCode] = true;
        if (m_textInput)
            input.typed.push_back({static_cast<uint8_t>(scanCode),
                                   input.keys[scan::kLeftCtrl] || input.keys[scan::kRightCtrl],
                                   false,
                                   {}});
    }

    IClock& m_clock;
    std::vector<InputEvent> m_events;
    // Index of the first event not yet applied; it only grows, so no event is played twice.
    size_t m_next = 0;
    std::vector<Release> m_releases;
    std::vector<Shot> m_shots;
    std::vector<uint32_t> m_front;
    static constexpr int kMaxDialogMessages = 1000;

    bool m_hasWindow = false, m_visible = false, m_warped = false, m_minimised = false,
         m_textInput = false;
    MenuBar m_menuBar;
    int m_cursorX = 0, m_cursorY = 0;
    int m_windowX = 0, m_windowY = 0;
};

class HeadlessPlatform final : public Platform {
  public:
    // Each step uses parts made before it: the trace needs the clock, the opener needs the trace,
    // and the boxes need both trace and video.
    HeadlessPlatform(const RunOptions& options, std::vector<InputEvent> events)
        : Platform(options) {
        auto clock = std::make_unique<VirtualClock>();
        m_audio = CreateVirtualAudioOutput(*clock, options.audioOut);
        // The move hands over ownership but leaves the clock object where it is, so the reference
        // given to the audio output still holds. The local pointer is null from here on.
        m_clock = std::move(clock);
        m_trace = std::make_unique<Trace>(*m_clock, options.traceFile);
        m_opener = CreateTracingOpener(*m_trace);
        m_video = std::make_unique<HeadlessVideo>(*m_clock, std::move(events), options.shots);
        m_boxes = std::make_unique<RecordedBoxes>(std::make_unique<HeadlessBoxes>(options.answer),
                                                  *m_trace, *m_video, /*headless=*/true);
    }
};

}  // namespace

// Returns null, after a message on stderr, when the script cannot be read or parsed. An empty file
// name is no error and gives a run without scripted input.
std::unique_ptr<Platform> CreateHeadlessPlatform(const RunOptions& options) {
    std::vector<InputEvent> events;
    if (!options.inputFile.empty()) {
        // The limit passed is 16 MiB, 16777216 bytes.
        auto bytes = ReadWholeFile(options.inputFile, 16u << 20);
        if (!bytes) {
            std::fprintf(stderr, "qor: cannot read the input file %s\n", options.inputFile.c_str());
            return nullptr;
        }
        std::string error;
        auto parsed = ParseInputScript(std::string(bytes->begin(), bytes->end()), error);
        if (!parsed) {
            std::fprintf(stderr, "qor: %s\n", error.c_str());
            return nullptr;
        }
        events = std::move(*parsed);
    }
    return std::make_unique<HeadlessPlatform>(options, std::move(events));
}

}  // namespace qor::platform
