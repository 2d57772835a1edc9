// The SDL platform: a real window with a streaming texture for the 800x600 picture, events turned
// into input state and messages, and system message boxes.
#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

#include "base/ascii.h"
#include "platform/imgui_window_ui.h"
#include "platform/platform.h"
#include "platform/recorded_boxes.h"
#include "platform/sdl_keymap.h"
#include "platform/sdl_presenter.h"
#include "platform/shots.h"
#include "platform/system_fonts.h"
#include "platform/text_codec.h"

namespace qor::platform {

namespace {

// Picture rows go from the caller through ShowRect into m_front and mark the window dirty;
// PumpEvents drains SDL's queue into the input state and message queue, then draws once if
// something changed. Boxes, dialogs and menus run modal loops over the same window through Frames,
// and the events those loops take do not pass through Handle. SdlBoxes tries a box inside the
// window first and falls back on SDL's own. CreateSdlPlatform starts SDL before it builds an
// SdlPlatform, whose destructor shuts SDL down once audio and video are gone.
constexpr int kWidth = 800, kHeight = 600;

// Owns the window, its presenter and the controls drawn over the picture. Methods that need a
// window do nothing or return a default before CreateMainWindow succeeds, while m_front exists
// from the start, so a picture can be stored before there is a window to show it.
class SdlVideo final : public IVideo {
  public:
    SdlVideo(IClock& clock, std::vector<Shot> shots)
        : m_clock(clock), m_shots(std::move(shots)), m_front(kWidth * kHeight, 0) {}
    ~SdlVideo() override { DestroyMainWindow(); }

    SDL_Window* Window() const { return m_window; }

    // A box drawn over the picture once the window exists; `shown` false when it could not be.
    BoxAnswer ShowBox(const std::string& caption, const std::string& body, BoxButtons buttons,
                      bool& shown) {
        // The answer means something only when `shown` comes back true. The Cancel returned
        // without controls is a filler, and SdlBoxes then asks through SDL instead.
        shown = false;
        WindowUi* ui = PreparedUi();
        if (!ui) return BoxAnswer::Cancel;
        // During start-up the window is still hidden: a box drawn into it could not be seen, and
        // its modal loop would wait for ever for an answer.
        SDL_ShowWindow(m_window);
        shown = true;
        // False keeps the box open when the window loses the focus; a question has to be answered,
        // unlike a menu, which closes.
        Frames frames(*this, false);
        const BoxAnswer a = ui->ShowBox(frames, caption, body, buttons);
        AfterUi();
        return a;
    }

    // Makes the window hidden, so nothing appears until Show or a box reveals it. The title is
    // converted because SDL takes UTF-8. If no presenter can be made the window is destroyed
    // again, so a false return leaves HasWindow false.
    bool CreateMainWindow(std::string_view titleSjis, int w, int h) override {
        m_window = SDL_CreateWindow(SjisToUtf8(titleSjis).c_str(), SDL_WINDOWPOS_CENTERED,
                                    SDL_WINDOWPOS_CENTERED, w, h, SDL_WINDOW_HIDDEN);
        if (!m_window) return false;
        m_presenter = CreatePresenter(m_window);
        if (!m_presenter) {
            DestroyMainWindow();
            return false;
        }
        // The controls need a Japanese font; without one there is no menu bar to draw.
        m_hasUiFont = UiFontFile().has_value();
        // SDL starts with text input on; the input method works only while a text box has the
        // focus.
        SDL_StopTextInput();
        m_dirty = true;
        return true;
    }

    // The controls and the presenter go before the window, since the presenter was made for it and
    // must not outlive it. A second call finds null pointers and does nothing, so the destructor
    // can call this at any stage.
    void DestroyMainWindow() override {
        m_ui.reset();
        m_presenter.reset();
        if (m_window) SDL_DestroyWindow(m_window);
        m_window = nullptr;
    }

    bool HasWindow() const override { return m_window != nullptr; }
    void SetTitle(std::string_view t) override {
        if (m_window) SDL_SetWindowTitle(m_window, SjisToUtf8(t).c_str());
    }
    void Show(bool visible) override {
        if (!m_window) return;
        if (visible)
            SDL_ShowWindow(m_window);
        else
            SDL_HideWindow(m_window);
    }
    bool IsVisible() const override {
        return m_window && (SDL_GetWindowFlags(m_window) & SDL_WINDOW_SHOWN);
    }
    void Raise() override {
        if (m_window) SDL_RaiseWindow(m_window);
    }
    void MoveWindow(int x, int y) override {
        if (m_window) SDL_SetWindowPosition(m_window, x, y);
    }
    // SDL reports the position and size of the area inside the frame, so the borders are added
    // back to give the outer rectangle. An inner area at 100,130 of 800x600 with borders of 30
    // above and 1 on the other sides becomes 99,100 and 802x631.
    Rect WindowRect() const override {
        Rect r{0, 0, kWidth, kHeight};
        if (!m_window) return r;
        SDL_GetWindowPosition(m_window, &r.x, &r.y);
        int top = 0, left = 0, bottom = 0, right = 0;
        SDL_GetWindowBordersSize(m_window, &top, &left, &bottom, &right);
        SDL_GetWindowSize(m_window, &r.width, &r.height);
        return {r.x - left, r.y - top, r.width + left + right, r.height + top + bottom};
    }
    bool IsActive() const override {
        return m_window && (SDL_GetWindowFlags(m_window) & SDL_WINDOW_INPUT_FOCUS);
    }
    Rect DesktopSize() const override {
        SDL_DisplayMode mode;
        if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return {0, 0, kWidth, kHeight};
        return {0, 0, mode.w, mode.h};
    }
    int DesktopBitsPerPixel() const override {
        SDL_DisplayMode mode;
        if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return 32;
        return SDL_BITSPERPIXEL(mode.format);
    }

    // Shows a part of the picture at its own place. Clipping comes first because ShowRect drops a
    // rectangle that sticks out of the window's picture, where this one should still show the part
    // that is inside.
    void PresentRect(const uint32_t* picture, int pitch, Rect r) override {
        const Rect c = r.Intersect({0, 0, kWidth, kHeight});
        ShowRect(picture, pitch, c, c.x, c.y);
    }

    // Copies the rectangle `s` of the caller's picture to wx,wy in m_front. Pitch counts pixels,
    // not bytes. Only the destination is checked against 800x600; the caller must see to it that
    // `s` lies within its own picture. Nothing is drawn here: the next PumpEvents or PresentFrame
    // does that.
    void ShowRect(const uint32_t* picture, int pitch, Rect s, int wx, int wy) override {
        if (s.Empty() || wx < 0 || wy < 0 || wx + s.width > kWidth || wy + s.height > kHeight)
            return;
        // Only rows that differ from what the window shows are taken; a rectangle shown again
        // unchanged (a button redrawn in the same frame) presents nothing.
        int first = s.height, last = -1;
        for (int y = 0; y < s.height; ++y) {
            const uint32_t* from = picture + static_cast<size_t>(s.y + y) * pitch + s.x;
            uint32_t* to = &m_front[(wy + y) * kWidth + wx];
            if (std::equal(from, from + s.width, to)) continue;
            std::copy_n(from, s.width, to);
            first = std::min(first, y);
            last = y;
        }
        // The changed rows are reported as one band from the first to the last. If rows 10 and 14
        // of a rectangle at wy 200 differ, the band starts at 210 and is 5 rows high, with the
        // equal rows between them included.
        if (last < 0) return;
        if (m_presenter)
            m_presenter->Changed(m_front.data(), {wx, wy + first, s.width, last - first + 1});
        m_dirty = true;
    }

    // Draws at once instead of waiting for PumpEvents, and has the whole picture taken again even
    // if no row differs.
    void PresentFrame() override {
        if (m_presenter) m_presenter->ChangedAll();
        m_dirty = true;
        Draw();
    }

    // Records where PictureRect puts the picture and leaves the window's size alone. The same
    // setting given again returns early and so costs no full redraw.
    void SetScaledPresentation(bool on, Rect fit) override {
        if (on == m_scaled && fit == m_fit) return;
        m_scaled = on;
        m_fit = fit;
        if (m_presenter) m_presenter->ChangedAll();
        m_dirty = true;
    }
    const uint32_t* WindowPicture() const override { return m_front.data(); }

    std::vector<DisplayModeInfo> DisplayModes() const override {
        std::vector<DisplayModeInfo> modes;
        const int n = SDL_GetNumDisplayModes(0);
        for (int i = 0; i < n; ++i) {
            SDL_DisplayMode m;
            if (SDL_GetDisplayMode(0, i, &m) == 0)
                modes.push_back({m.w, m.h, static_cast<int>(SDL_BITSPERPIXEL(m.format))});
        }
        return modes;
    }

    // The API method's resolution change: the window goes exclusive full screen in that mode.
    bool ChangeDisplayMode(int w, int h, bool testOnly) override {
        SDL_DisplayMode want{}, got{};
        want.w = w;
        want.h = h;
        // SDL may offer a larger mode than the one asked for, so the size is compared again: a
        // request for 800x600 answered with 1024x768 fails. Format and refresh rate were left at
        // zero, which leaves them to SDL.
        if (!SDL_GetClosestDisplayMode(0, &want, &got) || got.w != w || got.h != h) return false;
        // A test ends before the window is touched, and so works without one.
        if (testOnly) return true;
        if (!m_window || SDL_SetWindowDisplayMode(m_window, &got) != 0) return false;
        return SDL_SetWindowFullscreen(m_window, SDL_WINDOW_FULLSCREEN) == 0;
    }
    void RestoreDisplayMode() override {
        // SDL_WINDOW_FULLSCREEN_DESKTOP contains the bit of SDL_WINDOW_FULLSCREEN and one more.
        // Masking with both and comparing with the plain one picks out the exclusive mode that
        // ChangeDisplayMode sets.
        if (m_window && (SDL_GetWindowFlags(m_window) & SDL_WINDOW_FULLSCREEN_DESKTOP) ==
                            SDL_WINDOW_FULLSCREEN) {
            SDL_SetWindowFullscreen(m_window, 0);
            SizeWindow();
        }
    }
    // As the engine's own method does it: a bare window on top of everything, over the whole
    // display; it needs no help of a window manager.
    void SetFullScreen(bool on) override {
        if (!m_window || on == m_coversDisplay) return;
        // Set before the window is resized, because CoversDisplay reads it. When turning on, it
        // keeps the size-change handler from shrinking the window back to 800x600; when turning
        // off, it lets SizeWindow do its work.
        m_coversDisplay = on;
        SDL_SetWindowBordered(m_window, on ? SDL_FALSE : SDL_TRUE);
        SDL_SetWindowAlwaysOnTop(m_window, on ? SDL_TRUE : SDL_FALSE);
        if (on) {
            const Rect d = DesktopSize();
            SDL_SetWindowPosition(m_window, 0, 0);
            SDL_SetWindowSize(m_window, d.width, d.height);
        } else {
            SizeWindow();
        }
        Repaint();
    }
    void Minimise() override {
        if (m_window) SDL_MinimizeWindow(m_window);
    }
    void Restore() override {
        if (m_window) SDL_RestoreWindow(m_window);
    }
    bool IsMinimised() const override {
        return m_window && (SDL_GetWindowFlags(m_window) & SDL_WINDOW_MINIMIZED);
    }

    void SetMenuBar(const MenuBar& bar) override {
        // A copy is kept because the controls may not exist yet; PreparedUi hands it to them when
        // it makes them.
        m_menuBar = bar;
        if (m_ui) m_ui->SetMenuBar(bar);
        Repaint();
    }
    void PlaceMenuBar(MenuBarPlace place) override {
        if (place == m_menuPlace) return;
        // Must be stored before SizeWindow, which asks BarAbove whether the window needs room for
        // the bar.
        m_menuPlace = place;
        SizeWindow();
        Repaint();
    }
    // Zero without usable controls, which also leaves the bar's rows out of the window's size, the
    // picture's offset and the test for clicks on the bar.
    int MenuBarHeight() const override { return m_hasUiFont ? ImGuiCanvas::kMenuBarHeight : 0; }
    // Returns when the dialog is over. If there are no controls to show it with, the handler is
    // told of a cancel at once, so its caller gets an outcome either way.
    void RunDialog(Dialog& dialog, IDialogHandler& handler) override {
        WindowUi* ui = PreparedUi();
        if (!ui) {
            handler.OnCancel(dialog);
            return;
        }
        Frames frames(*this, false);
        ui->RunDialog(frames, dialog, handler);
        AfterUi();
    }

    void WarpCursor(int x, int y) override {
        if (m_window) SDL_WarpMouseInWindow(m_window, x, y);
    }

    // May be called again while text input is on: the input method's area moves, but SDL is not
    // started a second time.
    void StartTextInput(Rect area) override {
        SDL_Rect r{area.x, area.y, area.width, area.height};
        SDL_SetTextInputRect(&r);
        if (!m_textInput) SDL_StartTextInput();
        m_textInput = true;
    }
    void StopTextInput() override {
        if (m_textInput) SDL_StopTextInput();
        m_textInput = false;
    }

    void WaitForEvent(uint32_t maxMs) override {
        // With a null event SDL leaves what it finds in the queue, so PumpEvents still receives
        // it.
        SDL_WaitEventTimeout(nullptr, static_cast<int>(maxMs));
    }

    void PumpEvents(InputState& input, MessageQueue& queue) override {
        SDL_Event e;
        ApplyDueReleases(input);
        while (SDL_PollEvent(&e)) Handle(e, input, queue);
        // One draw covers all the changes since the last one. A menu opened by an event above has
        // drawn already and may have left the flag clear.
        if (m_dirty) Draw();
        const uint32_t now = m_clock.NowMs();
        // The shots are taken from m_front, so they hold the plain 800x600 picture without the
        // menu bar, the controls or any scaling.
        WriteDueShots(m_shots, m_front.data(), now);
    }

  private:
    // A modal loop's frames: the window's events (its close request refused, as a second close
    // confirmation would be) and the presenter.
    class Frames final : public IUiFrames {
      public:
        Frames(SdlVideo& video, bool endOnFocusLoss)
            : m_video(video), m_endOnFocusLoss(endOnFocusLoss), m_last(SDL_GetTicks()) {}
        // Waits up to 30 ms for a first event, then takes whatever else is queued. With no event
        // it still returns true, so the loop goes on making frames. A false return tells the loop
        // to end.
        bool Next(std::vector<SDL_Event>& events) override {
            SDL_Event e;
            bool lost = false;
            if (SDL_WaitEventTimeout(&e, 30)) {
                do {
                    // In a do-while loop `continue` jumps to the condition, so the close request
                    // is skipped and the next event is polled.
                    if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE)
                        continue;
                    if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
                        lost = true;
                    events.push_back(e);
                } while (SDL_PollEvent(&e));
            }
            return !(lost && m_endOnFocusLoss);
        }
        float Elapsed() override {
            const uint32_t now = SDL_GetTicks();
            // The unsigned difference stays right when SDL's millisecond counter wraps. The first
            // call measures from the construction of Frames.
            const float s = static_cast<float>(now - m_last) / 1000.0f;
            m_last = now;
            return s;
        }
        void Show(SDL_Surface* frame) override {
            if (m_video.m_presenter) m_video.m_presenter->PresentFrame(frame);
        }

      private:
        SdlVideo& m_video;
        bool m_endOnFocusLoss;
        uint32_t m_last;
    };

    void Repaint() {
        if (m_presenter) m_presenter->ChangedAll();
        m_dirty = true;
    }

    bool CoversDisplay() const {
        return m_window &&
               (m_coversDisplay || (SDL_GetWindowFlags(m_window) & SDL_WINDOW_FULLSCREEN));
    }
    bool BarAbove() const { return m_menuPlace == MenuBarPlace::Above && MenuBarHeight() > 0; }
    // A framed window is the picture's size, with the menu bar above it when it is there.
    void SizeWindow() {
        // A window over the whole display keeps its size; shrinking it to the picture would
        // uncover the desktop.
        if (!m_window || CoversDisplay()) return;
        SDL_SetWindowSize(m_window, kWidth, kHeight + (BarAbove() ? MenuBarHeight() : 0));
    }
    // Where the picture lies within the window: the caller's rectangle when scaled, otherwise at
    // its own size, moved down by the bar's height if the bar stands above it.
    SDL_Rect PictureRect() const {
        if (m_scaled) return {m_fit.x, m_fit.y, m_fit.width, m_fit.height};
        return {0, BarAbove() ? MenuBarHeight() : 0, kWidth, kHeight};
    }

    // The controls, made when first needed, at the window's size and over its picture.
    WindowUi* PreparedUi() {
        if (!m_window || !m_presenter || !m_hasUiFont) return nullptr;
        int w = kWidth, h = kHeight;
        SDL_GetWindowSize(m_window, &w, &h);
        if (!m_ui) {
            m_ui = WindowUi::Create(w, h);
            if (!m_ui) {
                // A failed creation counts as having no font from then on. It is not tried again
                // at every draw, and MenuBarHeight drops to zero.
                m_hasUiFont = false;
                return nullptr;
            }
            m_ui->SetMenuBar(m_menuBar);
        }
        m_ui->Resize(w, h);
        m_ui->SetPicture(m_front.data(), PictureRect());
        m_ui->PlaceMenuBar(m_menuPlace);
        return m_ui.get();
    }
    void AfterUi() {
        Repaint();
        Draw();
    }

    // Without a presenter the dirty flag stays set, so the picture is still due once there is one.
    // The closed bar is drawn as wide as the window and handed over apart from the picture; a null
    // bar means none is shown.
    void Draw() {
        if (!m_presenter) return;
        BarPicture bar;
        const bool withBar = m_menuPlace != MenuBarPlace::None && !m_menuBar.empty();
        if (withBar) {
            if (WindowUi* ui = PreparedUi()) {
                int w = kWidth;
                SDL_GetWindowSize(m_window, &w, nullptr);
                const std::vector<uint32_t>& pixels = ui->ClosedBar(w);
                bar = {pixels.data(), w, ImGuiCanvas::kMenuBarHeight};
            }
        }
        m_presenter->Present(m_front.data(), PictureRect(), bar.pixels ? &bar : nullptr);
        m_dirty = false;
    }

    // A click on the bar or Alt on its own opens the first menu; the game waits meanwhile.
    void OpenMenu(const std::vector<SDL_Event>& opening, bool keyboard, InputState& input,
                  MessageQueue& queue) {
        if (m_menuBar.empty()) return;
        WindowUi* ui = PreparedUi();
        if (!ui) return;
        // True makes the menu close when the window loses the focus. The click that opened it is
        // passed on in `opening`, since it has already been taken from SDL's queue.
        Frames frames(*this, true);
        const int id = ui->RunMenu(frames, opening, keyboard);
        // What was pressed or let go while the menu was open is not the game's.
        input.ClearHeld();
        // The end of the menu is posted before the command, so the receiver has left the menu when
        // it acts on the choice. An id of 0 means nothing was chosen and posts no command.
        queue.Post({Msg::ExitMenuLoop});
        if (id) queue.Post({Msg::Command, static_cast<uintptr_t>(id)});
        AfterUi();
    }
    // The bar takes the window's top rows wherever it is placed, so the row at MenuBarHeight() is
    // the first one outside. With a height of zero no click can hit it.
    bool OnMenuBar(int y) const {
        return m_menuPlace != MenuBarPlace::None && !m_menuBar.empty() && y >= 0 &&
               y < MenuBarHeight();
    }

    // The game polls the input state once a pass, so a press and release that arrive together
    // (a quick tap, or synthetic input) would never be seen: such a key stays down for at least
    // kMinPressMs, as the headless runner holds its scripted presses.
    static constexpr uint32_t kMinPressMs = 40;
    static constexpr int kButtonSlot = 256;  // release slots: 0-255 keys, then the mouse buttons

    // A press at 1000 ms let go at 1010 has been held for 10 ms, so its release is put off and
    // ApplyDueReleases carries it out from 1040 on; let go at 1050 it ends at once. A new press
    // cancels a release still pending, which would otherwise cut it short. Key repeats come
    // through here as presses and restart the 40 ms.
    void SetHeld(bool& state, int slot, bool down) {
        const uint32_t now = m_clock.NowMs();
        if (down) {
            state = true;
            m_downAt[slot] = now;
            m_releasePending[slot] = false;
        } else if (state && now - m_downAt[slot] < kMinPressMs) {
            m_releasePending[slot] = true;
        } else {
            state = false;
        }
    }

    void ApplyDueReleases(InputState& input) {
        const uint32_t now = m_clock.NowMs();
        // Slots 256, 257 and 258 are the left, right and middle buttons, 0 to 2 in the input
        // state.
        for (int slot = 0; slot < kButtonSlot + 3; ++slot) {
            if (m_releasePending[slot] && now - m_downAt[slot] >= kMinPressMs) {
                m_releasePending[slot] = false;
                if (slot < kButtonSlot)
                    input.keys[slot] = false;
                else
                    input.buttons[slot - kButtonSlot] = false;
            }
        }
    }

    void Handle(const SDL_Event& e, InputState& input, MessageQueue& queue) {
        switch (e.type) {
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_CLOSE:
                        queue.Post({Msg::Close});
                        break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                        queue.Post({Msg::ActivateApp, 1});
                        // The high word tells whether the window is minimised, as in the Windows
                        // activation message. On gaining the focus the application's message goes
                        // first; on losing it, last.
                        queue.Post(
                            {Msg::Activate, kActivateActive | (IsMinimised() ? 1u << 16 : 0u)});
                        break;
                    case SDL_WINDOWEVENT_MAXIMIZED:
                        // The maximise box toggles full screen instead of maximising.
                        SDL_RestoreWindow(m_window);
                        queue.Post({Msg::SysCommand, kScMaximize});
                        break;
                    case SDL_WINDOWEVENT_MINIMIZED:
                        m_minimised = true;
                        break;
                    case SDL_WINDOWEVENT_RESTORED:
                        // SDL also reports a restore after leaving the maximised state, as the
                        // case above brings about. Only one that follows a minimise is passed on.
                        if (m_minimised) queue.Post({Msg::SysCommand, kScRestore});
                        m_minimised = false;
                        break;
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        // The releases of keys still down will go to another window, so without
                        // this they would stay held.
                        input.ClearHeld();
                        m_altAlone = false;  // Alt went to another window with what followed
                        queue.Post({Msg::Activate, kActivateInactive});
                        queue.Post({Msg::ActivateApp, 0});
                        break;
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                        // The picture and the mouse both work on the window's own 800x600 (and
                        // the bar above it): a window made larger or smaller from outside goes
                        // back to that size.
                        if (!CoversDisplay() &&
                            (e.window.data1 != kWidth ||
                             e.window.data2 != kHeight + (BarAbove() ? MenuBarHeight() : 0)))
                            SizeWindow();
                        // SizeWindow brings another size event, but with the wanted size, so the
                        // correction does not repeat itself.
                        Repaint();
                        break;
                    case SDL_WINDOWEVENT_EXPOSED:
                        if (m_presenter) m_presenter->ChangedAll();
                        m_dirty = true;
                        queue.Post({Msg::Paint});
                        break;
                    default:
                        break;
                }
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                const SDL_Scancode sc = e.key.keysym.scancode;
                const bool alt = sc == SDL_SCANCODE_LALT || sc == SDL_SCANCODE_RALT;
                const bool down = e.type == SDL_KEYDOWN;
                // Alt with Enter toggles full screen, as the maximise box does; the game does not
                // see that Enter.
                if (down && (sc == SDL_SCANCODE_RETURN || sc == SDL_SCANCODE_KP_ENTER) &&
                    (e.key.keysym.mod & KMOD_ALT)) {
                    m_altAlone = false;
                    if (!e.key.repeat) queue.Post({Msg::SysCommand, kScMaximize});
                    break;
                }
                // Every fresh press decides anew: Alt sets the flag and any other key clears it,
                // so Alt, F, then Alt let go opens no menu. Repeats are left out, as they are no
                // new press.
                if (down && !e.key.repeat) m_altAlone = alt;
                const int code = ScanCodeFromSdl(sc);
                if (code) SetHeld(input.keys[code], code, down);
                // A text box also takes A, for Ctrl+A.
                const int typed = code ? code : sc == SDL_SCANCODE_A ? scan::kA : 0;
                // Unlike the held state, this records each press in order, repeats included, so a
                // held Backspace goes on deleting. The entry carries a key and no text; those made
                // from SDL_TEXTINPUT carry text and key 0.
                if (typed && down && m_textInput)
                    input.typed.push_back({static_cast<uint8_t>(typed),
                                           (e.key.keysym.mod & KMOD_CTRL) != 0,
                                           (e.key.keysym.mod & KMOD_ALT) != 0,
                                           {}});
                if (!down) {
                    // Releases are posted as messages; ordinary presses show only in the input
                    // state. The parameter names the key for Alt and is 0 for the others.
                    queue.Post({alt ? Msg::SysKeyUp : Msg::KeyUp, alt ? kVkMenu : 0u});
                    // Alt pressed and let go on its own opens the menu, as a window's menu bar
                    // takes the keyboard.
                    if (alt && m_altAlone) {
                        m_altAlone = false;
                        OpenMenu({}, true, input, queue);
                    }
                }
                break;
            }
            case SDL_MOUSEMOTION:
                input.cursorX = e.motion.x;
                input.cursorY = e.motion.y;
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                m_altAlone = false;
                if (e.type == SDL_MOUSEBUTTONDOWN && e.button.button == SDL_BUTTON_LEFT &&
                    OnMenuBar(e.button.y)) {
                    // The click is the menu's and does not reach the input state, so the game does
                    // not see a press at the top of its picture.
                    OpenMenu({e}, false, input, queue);
                    break;
                }
                // Other buttons, such as the side ones, have no slot: they still move the cursor
                // but press nothing.
                const int b = e.button.button == SDL_BUTTON_LEFT     ? 0
                              : e.button.button == SDL_BUTTON_RIGHT  ? 1
                              : e.button.button == SDL_BUTTON_MIDDLE ? 2
                                                                     : -1;
                input.cursorX = e.button.x;
                input.cursorY = e.button.y;
                if (b >= 0)
                    SetHeld(input.buttons[b], kButtonSlot + b, e.type == SDL_MOUSEBUTTONDOWN);
                break;
            }
            case SDL_MOUSEWHEEL: {
                int dy = e.wheel.y;
                if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) dy = -dy;
                // A notch counts 120, as on Windows, and travels in the high word as a signed
                // 16-bit number. One notch down is -120, or 0xFF88, and gives 0xFF880000; going
                // through uint16_t keeps the sign from spreading into higher bits.
                const uint16_t delta = static_cast<uint16_t>(static_cast<int16_t>(dy * 120));
                if (dy) queue.Post({Msg::MouseWheel, static_cast<uintptr_t>(delta) << 16});
                break;
            }
            case SDL_TEXTINPUT:
                if (m_textInput)
                    input.typed.push_back({0, false, false, Utf8ToSjisDropping(e.text.text)});
                break;
            case SDL_TEXTEDITING:
                // The event brings the whole composition so far, so it replaces the old text
                // instead of adding to it.
                if (m_textInput) input.composition = Utf8ToSjisDropping(e.edit.text);
                break;
            case SDL_TEXTEDITING_EXT:
                if (m_textInput) input.composition = Utf8ToSjisDropping(e.editExt.text);
                // This event's text is allocated and belongs to the receiver, so it is freed even
                // when no text box wants it.
                SDL_free(e.editExt.text);
                break;
            default:
                break;
        }
    }

    IClock& m_clock;
    std::vector<Shot> m_shots;
    // The 800x600 pixels the window is meant to show, row by row without padding. Its size does
    // not change after construction, so the pointers given to the controls and from WindowPicture
    // stay valid.
    std::vector<uint32_t> m_front;
    SDL_Window* m_window = nullptr;
    std::unique_ptr<SdlPresenter> m_presenter;
    bool m_dirty = false;
    std::unique_ptr<WindowUi> m_ui;
    // Also turns false when the controls could not be made, so it stands for usable controls and
    // not just for a font.
    bool m_hasUiFont = false;
    MenuBar m_menuBar;
    MenuBarPlace m_menuPlace = MenuBarPlace::None;
    bool m_altAlone = false;       // Alt is down with no other key or click since
    bool m_coversDisplay = false;  // the scaled method's bare window over the display
    bool m_minimised = false;
    // When each slot last went down, and below it whether its release is waiting. Both are indexed
    // by key code or by kButtonSlot plus the button.
    std::array<uint32_t, kButtonSlot + 3> m_downAt{};
    std::array<bool, kButtonSlot + 3> m_releasePending{};
    bool m_scaled = false;
    Rect m_fit;
    bool m_textInput = false;
};

// Asks in the game's own window if it can and otherwise through SDL's message box, which works
// without a window or a font.
class SdlBoxes final : public IMessageBoxes {
  public:
    explicit SdlBoxes(SdlVideo& video) : m_video(video) {}

    BoxAnswer Show(std::string_view caption, std::string_view text, BoxButtons buttons,
                   BoxIcon icon) override {
        const std::string cap = SjisToUtf8(caption), body = SjisToUtf8(text);
        bool shown = false;
        const BoxAnswer a = m_video.ShowBox(cap, body, buttons, shown);
        if (shown) return a;
        std::vector<SDL_MessageBoxButtonData> b;
        // The button's id is the answer's own number, so the id SDL returns can be cast straight
        // back.
        auto add = [&](BoxAnswer a, const char* label, Uint32 flags) {
            b.push_back({flags, static_cast<int>(a), label});
        };
        switch (buttons) {
            case BoxButtons::Ok:
                add(BoxAnswer::Ok, "OK",
                    SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT |
                        SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT);
                break;
            case BoxButtons::OkCancel:
                add(BoxAnswer::Ok, "OK", SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT);
                add(BoxAnswer::Cancel, "キャンセル", SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT);
                break;
            case BoxButtons::YesNo:
                add(BoxAnswer::Yes, "はい", SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT);
                add(BoxAnswer::No, "いいえ", SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT);
                break;
            case BoxButtons::YesNoCancel:
                add(BoxAnswer::Yes, "はい", SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT);
                add(BoxAnswer::No, "いいえ", 0);
                add(BoxAnswer::Cancel, "キャンセル", SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT);
                break;
        }
        SDL_MessageBoxData data{};
        data.flags = icon == BoxIcon::Exclamation   ? SDL_MESSAGEBOX_WARNING
                     : icon == BoxIcon::Information ? SDL_MESSAGEBOX_INFORMATION
                                                    : 0;
        data.window = m_video.Window();
        // These are pointers into `cap`, `body` and `b`, which must live until the box has closed.
        data.title = cap.c_str();
        data.message = body.c_str();
        data.numbuttons = static_cast<int>(b.size());
        data.buttons = b.data();
        int pressed = -1;
        // SDL failed or the box was closed without a button. The answer is then the one that
        // agrees to least: No for a yes-or-no question, Cancel where there is one, and Ok where
        // nothing else exists.
        if (SDL_ShowMessageBox(&data, &pressed) != 0 || pressed < 0)
            return buttons == BoxButtons::Ok      ? BoxAnswer::Ok
                   : buttons == BoxButtons::YesNo ? BoxAnswer::No
                                                  : BoxAnswer::Cancel;
        return static_cast<BoxAnswer>(pressed);
    }

  private:
    SdlVideo& m_video;
};

class SdlPlatform final : public Platform {
  public:
    explicit SdlPlatform(const RunOptions& options) : Platform(options) {
        m_clock = std::make_unique<RealClock>();
        m_trace = std::make_unique<Trace>(*m_clock, options.traceFile);
        // Held by its concrete type at first because SdlBoxes needs ShowBox, which the interface
        // lacks. Moving the pointer into m_video later does not move the object, so the references
        // given out here stay good.
        auto video = std::make_unique<SdlVideo>(*m_clock, options.shots);
        m_boxes = std::make_unique<RecordedBoxes>(std::make_unique<SdlBoxes>(*video), *m_trace,
                                                  *video, /*headless=*/false);
        m_video = std::move(video);
        m_audio = CreateSdlAudioOutput();
        m_opener = CreateXdgOpener();
    }
    ~SdlPlatform() override {
        // The base class would destroy these members only after this body, and so after SDL_Quit.
        // The audio device and the window need SDL still running when they close.
        m_audio.reset();
        m_video.reset();
        SDL_Quit();
    }
};

void ReportNoDisplay(const std::string& why) {
    std::fprintf(stderr,
                 "qor: no display could be opened: %s\n"
                 "qor: --headless runs the player without a display\n",
                 why.c_str());
}

bool ShowsNothing(std::string_view driver) {
    return AsciiEqualNoCase(driver, "offscreen") || AsciiEqualNoCase(driver, "dummy");
}

// True when the comma-separated driver list names `driver`.
bool NamedIn(const char* list, std::string_view driver) {
    // A null list counts as empty and names nothing. For "x11,dummy" the loop compares "x11", cuts
    // it off with its comma, then compares "dummy"; the last name has no comma and is taken to the
    // end. Letter case is ignored, spaces are not.
    std::string_view rest = list ? list : "";
    while (!rest.empty()) {
        const size_t comma = rest.find(',');
        if (AsciiEqualNoCase(rest.substr(0, comma), driver)) return true;
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    return false;
}

}  // namespace

// Returns null after reporting to stderr when no usable display is found, with SDL shut down again
// if it had started.
std::unique_ptr<Platform> CreateSdlPlatform(const RunOptions& options) {
    // The window's close request arrives as a window event; SDL's own quit event would repeat it.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // A composition longer than an event's fixed text arrives whole.
    SDL_SetHint(SDL_HINT_IME_SUPPORT_EXTENDED_TEXT, "1");
    // The hints above have to be set before this. Audio is not started here; the audio output
    // starts it when it is opened.
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        ReportNoDisplay(SDL_GetError());
        return nullptr;
    }
    // Without a display SDL falls back on a driver that shows nothing, and the player would run
    // unseen for ever; such a driver is used only when SDL_VIDEODRIVER names it.
    const std::string driver = SDL_GetCurrentVideoDriver();
    if (ShowsNothing(driver) && !NamedIn(SDL_GetHint(SDL_HINT_VIDEODRIVER), driver)) {
        // The driver's name was copied into a string, so it can still be reported after SDL has
        // shut down.
        SDL_Quit();
        ReportNoDisplay("only SDL's \"" + driver + "\" video driver started, which shows nothing");
        return nullptr;
    }
    return std::make_unique<SdlPlatform>(options);
}

}  // namespace qor::platform
